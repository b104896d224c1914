#pragma once
// The board firmware's debug-message output, as the MCU's debug slave serves
// it. Commands arrive as writes [slave, cmd, 0x00] at sub-address cmd; the
// answer is read at sub-address 0x00 (as often as the master likes: a read
// does not consume it):
//   0x55 poll, 0x20 state query: the state byte
//   0x25 fetch: the next byte of the pending message's frame; after its last
//        byte, a fetch without 0x2A first starts the frame again
//   0x2A the message was taken     0x00 go on after a pause point
//   0x2F stop request: 0xF5 when accepted
// After any other command a read gives the state byte: 0xF1 while a message
// is pending, the byte of a pause point while one is reached, else the idle
// byte (0xF7 at first).
//
// The script is fed from any thread: messages (whole frames, noise and bad
// checksums included), pause points that last until 0x00, answers for the
// next state queries, refused stop requests, silence. The slave calls in
// with the board lock held; the observer runs there too.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace board {

class DebugFirmware {
public:
    static constexpr uint8_t kPoll = 0x55;
    static constexpr uint8_t kFetch = 0x25;
    static constexpr uint8_t kTaken = 0x2A;
    static constexpr uint8_t kQuery = 0x20;
    static constexpr uint8_t kStopOutput = 0x2F;
    static constexpr uint8_t kGoOn = 0x00;
    static constexpr uint8_t kPending = 0xF1;
    static constexpr uint8_t kAccepted = 0xF5;

    // Whether a write at this sub-address is one of the commands above.
    static bool IsCommand(uint8_t sub);

    // Frames as the firmware sends them: FA F5 N payload checksum.
    // Text then the four value bytes, most significant first.
    static std::vector<uint8_t> TextFrame(const std::string& text, uint32_t value);
    // Any payload; the checksum is the XOR of the payload unless given.
    static std::vector<uint8_t> PayloadFrame(const std::vector<uint8_t>& payload, int checksum = -1);

    // Script.
    void QueueMessage(std::vector<uint8_t> frame);
    // The firmware waits at a pause point, answering stateByte (0xFC or
    // 0xF9) until it is told to go on (0x00).
    void QueuePause(uint8_t stateByte);
    // Answers for the next state queries (0x20), ahead of the state byte.
    void QueueQueryAnswers(const std::vector<uint8_t>& answers);
    void SetIdleAnswer(uint8_t answer);
    // The stop request is accepted at its tries-th try (counted from the
    // last accepted one); 0: never.
    void SetStopAcceptedAt(int tries);
    // Silent: the slave does not acknowledge its address.
    void SetSilent(bool silent);
    bool Silent() const;
    // Runs for every command (its byte) and every answer read (-1).
    void SetObserver(std::function<void(int)> observer);

    // What the firmware saw.
    int PendingMessages() const;
    int Count(uint8_t command) const;
    int Events() const;  // commands and answer reads
    bool OutputStopped() const;

    // The slave's calls.
    void Command(uint8_t command);
    void AnswerRead();
    uint8_t Answer() const;

private:
    struct Item {
        bool pause = false;
        uint8_t stateByte = 0;
        std::vector<uint8_t> frame;
    };
    uint8_t StateByte() const;  // with mutex_ held
    void Observe(int event);

    mutable std::mutex mutex_;
    std::deque<Item> script_;
    std::deque<uint8_t> queryAnswers_;
    size_t cursor_ = 0;
    uint8_t idle_ = 0xF7;
    uint8_t answer_ = 0xF7;
    bool answerLatched_ = false;
    int stopAcceptedAt_ = 1;
    int stopTries_ = 0;
    bool silent_ = false;
    bool outputStopped_ = false;
    int events_ = 0;
    std::map<uint8_t, int> counts_;
    std::function<void(int)> observer_;
};

}  // namespace board
