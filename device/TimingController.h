#pragma once
// The scaler's timing controller as the Timing Control tab reaches it: its
// registers sit behind an index port and a data port (0x95/0x96 when no
// model is known, 0x8B/0x8C otherwise). The control bytes are indexes 0-5;
// window w (0-13) is the seven indexes from w x 8 + 8. Every operation halts
// the MCU as it needs and holds the bus for its whole run. On a link that
// speaks frames (RS-232) the writes and the control bytes' read go as MCU
// frames; the window read always goes the debug slave's way.
//
// Over the debug slave an operation stops at the first register access the
// link reports as failed; over frames at a serial port that did not open, a
// frame that could not be written or a read's missing reply (a write frame
// has none). A failed operation returns false (or nothing) and Failure()
// says what failed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device/BoardBus.h"

namespace vex {

class BoardLink;
class RegisterRun;

// One window's positions (12 bits each) and its control byte.
struct TconWindow {
    uint16_t vStart = 0;
    uint16_t vEnd = 0;
    uint16_t hStart = 0;
    uint16_t hEnd = 0;
    uint8_t control = 0;

    bool operator==(const TconWindow&) const = default;
};

using TconWindowBytes = std::array<uint8_t, 7>;
using TconControlBytes = std::array<uint8_t, 6>;

TconWindowBytes PackTconWindow(const TconWindow& window);
TconWindow UnpackTconWindow(const TconWindowBytes& bytes);
// The first index of window w, in one byte.
uint8_t TconWindowIndex(int w);

class TimingController {
public:
    static constexpr int kWindowCount = 14;

    explicit TimingController(BoardBus bus);

    uint8_t IndexPort() const;
    uint8_t DataPort() const;

    std::optional<TconWindow> ReadWindow(int w);
    bool WriteWindow(int w, const TconWindow& window);
    // The six control bytes; a byte that was not read (its frame reply did
    // not come, or the debug slave's read stopped before it) is left out.
    std::array<std::optional<uint8_t>, 6> ReadControlBytes();
    bool WriteControlBytes(const TconControlBytes& bytes);
    bool WriteControlByte(int k, uint8_t value);
    // A read-modify-write of one bit field of reg (0x96 and 0x8C are the
    // control byte selected first). Over the debug slave the register's byte
    // lands in pageImage too. A register that could not be read is not
    // written.
    bool SetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage);

    // The register's byte that the last read-modify-write read.
    uint8_t ReplyByte() const { return replyByte_; }
    // What the last failed operation could not do: "reading register 0x8C
    // failed".
    const std::string& Failure() const { return failure_; }

private:
    // Keeps the run's failure text; gives back whether the run went through.
    bool Finish(const RegisterRun& run);

    // The debug slave's forms.
    bool IndexWrite(RegisterRun& run, uint8_t index);
    uint8_t ReadDataPort(RegisterRun& run);
    bool CommandWriteWindow(RegisterRun& run, int w, const TconWindow& window);
    void CommandReadControlBytes(RegisterRun& run, std::array<std::optional<uint8_t>, 6>& bytes);
    bool CommandWriteControlBytes(const TconControlBytes& bytes);
    bool CommandWriteControlByte(int k, uint8_t value);
    bool CommandSetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage);

    // The frame forms. NotOpened keeps the failure of a session whose serial
    // port did not open and gives false.
    bool NotOpened();
    void SendRead(uint8_t reg);
    std::optional<uint8_t> TakeReply(uint8_t reg);
    bool FrameWriteWindow(int w, const TconWindow& window);
    std::array<std::optional<uint8_t>, 6> FrameReadControlBytes();
    bool FrameWriteControlBytes(const TconControlBytes& bytes);
    bool FrameWriteControlByte(int k, uint8_t value);
    bool FrameSetBits(uint8_t reg, uint8_t mask, uint8_t value);

    BoardLink& link_;
    uint8_t replyByte_ = 0;
    std::string failure_;
};

// The new value of a read-modify-write of one bit field.
uint8_t TconBitsValue(uint8_t old, uint8_t mask, uint8_t value);

}  // namespace vex
