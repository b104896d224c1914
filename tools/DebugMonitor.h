#pragma once
// The debug-message monitor without its widgets: the worker that polls the
// board MCU's debug slave and assembles the firmware's messages, the stop
// sequence, "Run F/W" and the pause waiter.
//
// Threads: the user-interface thread calls Start, Stop, Pause, RunFirmware
// and PublishOptions; the worker and each pause waiter run on threads of
// their own. They never touch a control: what they have for the window
// (rows, the stopped state, "Find"/"Save" on, a run the link did not
// deliver) goes into a queue that the
// user-interface thread empties through the sink, on a queued call that
// reaches this object only while it lives, or at once in Stop. A command
// and its answer read, with the pause between them, hold the bus lock as
// one transaction; every pause goes through the program's clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkChoice.h"

namespace vex {

class BoardAccess;

// A text of a limit combo: a number, or nothing when it is none.
std::optional<double> ParseMinutes(const std::string& text);
std::optional<int64_t> ParseRowLimit(const std::string& text);

class DebugMonitor {
public:
    static constexpr const char* kStartRow = "******  Debug Message Start  ******";
    static constexpr const char* kStopRow = "******  Debug Message Stop  ******";
    static constexpr const char* kForceRow = "******  Force Debug Message to Stop  ******";
    static constexpr const char* kChecksumRow = "Checksum Error.";
    static constexpr int kStopTries = 10;
    static constexpr int kQueryLimit = 31;
    static constexpr int kWaiterWaits = 22;

    struct Event {
        // RunNotDelivered: the worker let the firmware run on ("Run F/W"
        // while the monitor runs) and the link did not deliver it.
        enum Kind { Row, Stopped, PauseHeld, RunNotDelivered } kind = Row;
        std::string content;
        std::string value;
        std::string hexText;
    };
    using Sink = std::function<void(const Event&)>;

    // What the worker reads in place of the controls.
    struct Options {
        bool autoStop = false;
        int64_t autoStopSeconds = 0;
        bool unsignedValue = false;
        LinkKind link;
    };

    DebugMonitor(BoardAccess& board, Sink sink);
    ~DebugMonitor();
    DebugMonitor(const DebugMonitor&) = delete;
    DebugMonitor& operator=(const DebugMonitor&) = delete;

    void PublishOptions(const Options& options);

    // Joins a worker that has ended and hands its events to the sink;
    // false while a worker runs.
    bool ReadyToStart();
    // Sets the run flag, lets the MCU run twice and starts a worker, which
    // polls whether or not the firmware runs. Nothing done (and no value)
    // while a worker still runs; else whether the link delivered a run.
    struct Started {
        bool runDelivered = true;
    };
    std::optional<Started> Start();
    // Clears the flags, waits 100 ms, joins the worker and hands its events
    // to the sink, then (unless the worker ran the stop sequence itself)
    // sends the stop requests. On return no worker is alive.
    void Stop();
    // "Pause": the request and a pause waiter.
    void Pause();
    // "Run F/W". False when it sent the run and the go-on itself (the
    // monitor stopped; the go-on then ends with its STOP, letting the
    // printer port go) and the link did not deliver them; while the monitor
    // runs the worker sends them and queues RunNotDelivered when they were not.
    bool RunFirmware();
    // Hands the queued events to the sink, in order.
    void DeliverEvents();

    bool WorkerAlive() const { return workerAlive_.load(); }

    // The flags the worker, its pause waiter and the controls share: the
    // monitor runs, "Pause" was asked, the firmware is to run on; held at a
    // pause point, the pause point's kind, the poll phase may go on.
    std::atomic<int32_t> MonitorRun{0};
    std::atomic<int32_t> PauseRequest{0};
    std::atomic<int32_t> ResumeRequest{0};
    std::atomic<uint8_t> PauseReached{0};
    std::atomic<uint8_t> FirmwareState{0};
    std::atomic<uint8_t> StatePolling{0};

    // The worker's run and the waiter's loop, on the calling thread (the
    // threads run exactly these).
    void RunWorker();
    void RunPauseWaiter();

private:
    enum class Phase { Poll, Fetch };

    // One command; with read, the answer after pauseMs. An exchange the link
    // reports as failed answers 0, which is no answer of the firmware's.
    uint8_t Exchange(uint8_t command, bool read, uint32_t pauseMs);
    uint8_t ReadAnswer();
    bool McuRun();
    // The MCU's run and the firmware's go-on; false when the link did not
    // deliver both.
    bool LetFirmwareGoOn();
    void PollPhase();
    void FetchOnce();
    // One byte of a message frame into the parser.
    void TakeFrameByte(uint8_t b);
    void Resync();
    void ResetParser();
    void StopSequence();
    void Post(Event event);
    void WakeHold();
    uint32_t NowSeconds();
    void JoinWorker();
    void JoinFinishedWaiters(bool all);

    BoardAccess& board_;
    Sink sink_;

    std::mutex optionsMutex_;
    Options options_;
    Options OptionsNow();

    std::mutex eventsMutex_;
    std::deque<Event> events_;
    bool deliveryQueued_ = false;  // guarded by eventsMutex_
    // Lives exactly as long as this object; the queued delivery checks it.
    std::shared_ptr<DebugMonitor* const> selfHandle_;

    std::thread worker_;
    std::atomic<bool> workerAlive_{false};
    std::atomic<bool> workerStopped_{false};  // the worker ran the stop sequence
    std::atomic<uint32_t> idleSince_{0};      // the idle clock, whole seconds

    struct Waiter {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Waiter> waiters_;

    std::mutex holdMutex_;
    std::condition_variable holdChanged_;

    // The worker's own state.
    Phase phase_ = Phase::Poll;
    bool fastPoll_ = false;
    int answerCount_ = 0;
    int noProgress_ = 0;
    int mismatches_ = 0;
    int parserState_ = 0;
    int length_ = 0;
    int taken_ = 0;
    uint8_t xor_ = 0;
    uint32_t value_ = 0;
    std::string text_;
    std::string hexText_;
};

}  // namespace vex
