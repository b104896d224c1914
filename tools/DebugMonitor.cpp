/*
 * Implements the monitor's threads and protocol. Start lets the MCU run and spawns a worker that
 * alternates between a poll phase, which asks the board until it answers kPending, and a fetch
 * phase, which takes one byte per exchange into a frame parser. Finished messages, markers and
 * state changes go through Post into a queue; the user-interface thread drains it through the sink
 * on a queued Qt call, or directly in Stop and ReadyToStart. Pause sets a request that the worker
 * honours by blocking on holdChanged_ at a pause point, while a waiter thread reports when the
 * hold is reached. RunFirmware releases the hold and wakes the worker. The flags shared across
 * threads are atomics, and the options have their own mutex.
 */
#include "tools/DebugMonitor.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <cassert>
#include <charconv>

#include "context/BoardAccess.h"
#include "device/DebugCommands.h"
#include "device/McuHalt.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

constexpr uint8_t kPoll = 0x55;
constexpr uint8_t kFetch = 0x25;
constexpr uint8_t kTaken = 0x2A;
constexpr uint8_t kQuery = 0x20;
constexpr uint8_t kStopOutput = 0x2F;
constexpr uint8_t kGoOn = 0x00;

constexpr uint8_t kPending = 0xF1;
constexpr uint8_t kWaiting = 0xFC;
constexpr uint8_t kPausePoint3 = 0xF9;
constexpr uint8_t kBusy = 0xF7;
constexpr uint8_t kFrameStart = 0xFA;
constexpr uint8_t kFrameSecond = 0xF5;
constexpr uint8_t kAccepted = 0xF5;

constexpr uint32_t kTextOnly = 0xEFFFFFFF;
constexpr uint32_t kCommandPauseMs = 2;
constexpr uint32_t kStopSettleMs = 100;
constexpr uint32_t kWaiterPauseMs = 500;
constexpr int kFastPollLimit = 200;
constexpr int kNoProgressLimit = 50;

// A text byte as the grid shows it: 0x20 to 0x80 as their Windows-1252
// characters (0x80 is the euro sign), anything else as "?".
std::string TextCharacter(uint8_t b) {
    // The euro sign is returned as UTF-8, and the save maps it back to the single byte 0x80.
    if (b == 0x80) return "\xE2\x82\xAC";
    if (b >= 0x20 && b < 0x80) return std::string(1, static_cast<char>(b));
    return "?";
}

// Only spaces are trimmed. For example, "  12 " gives "12", and an all-space text gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Fixed notation must fill the whole trimmed text: " 2.5 " gives 2.5, while "1e3", "-1", "abc" and
// "" all give nullopt.
std::optional<double> ParseMinutes(const std::string& text) {
    const std::string t = Trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}

// "10" gives 10, but "10.5" leaves ".5" unread and so gives nullopt, as does any negative value.
std::optional<int64_t> ParseRowLimit(const std::string& text) {
    const std::string t = Trimmed(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}

DebugMonitor::DebugMonitor(BoardAccess& board, Sink sink)
    : board_(board), sink_(std::move(sink)), selfHandle_(std::make_shared<DebugMonitor* const>(this)) {}

// The flags are cleared and the hold is woken first, so the worker can leave its wait and its loop
// and the waiters can return. Only then can the joins finish. Dropping selfHandle_ last makes any
// delivery that is still queued find nothing.
DebugMonitor::~DebugMonitor() {
    MonitorRun = 0;
    PauseRequest = 0;
    WakeHold();
    JoinWorker();
    JoinFinishedWaiters(true);
    selfHandle_.reset();
}

void DebugMonitor::PublishOptions(const Options& options) {
    std::lock_guard lock(optionsMutex_);
    options_ = options;
}

DebugMonitor::Options DebugMonitor::OptionsNow() {
    std::lock_guard lock(optionsMutex_);
    return options_;
}

uint32_t DebugMonitor::NowSeconds() { return board_.clock.TickCount() / 1000; }

// Taking and releasing holdMutex_ before notifying stops a wake-up from being lost by a worker
// that has checked its flags but not yet started waiting.
void DebugMonitor::WakeHold() {
    { std::lock_guard lock(holdMutex_); }
    holdChanged_.notify_all();
}

void DebugMonitor::JoinWorker() {
    // The worker never waits for this thread, so joining cannot deadlock
    // unless the bus is held here.
    assert(!board_.bus.BusMutex().HeldByThisThread());
    if (worker_.joinable()) worker_.join();
}

// With all set, this blocks until every waiter returns; each waiter sleeps 500 ms per round.
// Otherwise it joins only the waiters whose done flag is set.
void DebugMonitor::JoinFinishedWaiters(bool all) {
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
}

void DebugMonitor::Post(Event event) {
    bool queueDelivery = false;
    {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(std::move(event));
        // Only the first event since the last drain queues a delivery, and later events ride along
        // with it. Without a QCoreApplication, events wait for a direct DeliverEvents call.
        queueDelivery = !deliveryQueued_;
        deliveryQueued_ = true;
    }
    if (!queueDelivery || QCoreApplication::instance() == nullptr) return;
    std::weak_ptr<DebugMonitor* const> monitor = selfHandle_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [monitor] {
            if (const auto self = monitor.lock()) (*self)->DeliverEvents();
        },
        Qt::QueuedConnection);
}

void DebugMonitor::DeliverEvents() {
    std::deque<Event> events;
    {
        std::lock_guard lock(eventsMutex_);
        // The events are swapped out under the lock and handed to the sink outside it, so the sink
        // never blocks a worker that is posting.
        events.swap(events_);
        deliveryQueued_ = false;
    }
    for (const Event& event : events) sink_(event);
}

uint8_t DebugMonitor::Exchange(uint8_t command, bool read, uint32_t pauseMs) {
    return DebugCommandExchange(board_.bus, board_.clock, command, read, pauseMs).value_or(0);
}

uint8_t DebugMonitor::ReadAnswer() { return ReadDebugAnswer(board_.bus).value_or(0); }

bool DebugMonitor::McuRun() { return RunMcu(board_.bus, OptionsNow().link); }

// Both are sent even when the first fails.
bool DebugMonitor::LetFirmwareGoOn() {
    const bool run = McuRun();
    const bool goOn = DebugCommandExchange(board_.bus, board_.clock, kGoOn, false, 0).has_value();
    return run && goOn;
}

bool DebugMonitor::ReadyToStart() {
    // This refuses only while a worker is alive and still told to run. A worker that stopped
    // itself by auto stop has cleared workerAlive_.
    if (workerAlive_.load() && MonitorRun.load() != 0) return false;
    // A worker that ends (its auto stop) and the pause waiters (their
    // request is gone) are joined, and what they handed over lands before
    // anything of the next run.
    JoinWorker();
    JoinFinishedWaiters(true);
    DeliverEvents();
    return true;
}

std::optional<DebugMonitor::Started> DebugMonitor::Start() {
    if (!ReadyToStart()) return std::nullopt;
    MonitorRun = 1;
    workerStopped_ = false;
    // The second run repeats the first: the MCU runs once either arrived.
    const bool first = McuRun();
    const bool second = McuRun();
    // This is set before the thread starts, so a ReadyToStart right after Start already sees the
    // worker as alive.
    workerAlive_ = true;
    worker_ = std::thread([this] { RunWorker(); });
    return Started{first || second};
}

void DebugMonitor::RunWorker() {
    workerAlive_ = true;
    phase_ = Phase::Poll;
    fastPoll_ = false;
    answerCount_ = 0;
    noProgress_ = 0;
    mismatches_ = 0;
    ResetParser();
    Post({Event::Row, kStartRow, "", ""});
    while (MonitorRun.load() != 0) {
        // A "Run F/W" that comes while the firmware is let go on asks again.
        // One another program's hold of the printer port kept from the board
        // was told in the port's box.
        if (ResumeRequest.exchange(0) != 0 && !LetFirmwareGoOn() && !board_.bus.PortRefusedInAction()) {
            Post({Event::RunNotDelivered, "", "", ""});
        }
        if (phase_ == Phase::Poll) {
            PollPhase();
        } else {
            FetchOnce();
        }
    }
    workerAlive_ = false;
}

void DebugMonitor::PollPhase() {
    idleSince_ = NowSeconds();
    FirmwareState = 0;
    StatePolling = 1;
    answerCount_ = 0;
    uint8_t answer = 0;
    // The loop ends on kPending (a message is ready), a resume request, a stop, or StatePolling
    // cleared by RunFirmware.
    while (answer != kPending && ResumeRequest.load() == 0 && MonitorRun.load() != 0 && StatePolling.load() != 0) {
        answer = fastPoll_ ? ReadAnswer() : Exchange(kPoll, true, kCommandPauseMs);
        if (answer == kWaiting || answer == kPending || answer == kBusy) {
            fastPoll_ = true;
            answerCount_ = 0;
        } else if (++answerCount_ > kFastPollLimit) {
            fastPoll_ = false;
        }
        // An answer that is none of the three pause kinds leaves FirmwareState at 0, so there is
        // no hold. PauseReached tells the waiter and RunFirmware that the worker is parked off the
        // bus.
        if (PauseRequest.load() != 0) {
            if (answer == kWaiting) FirmwareState = 1;
            if (answer == kPending) FirmwareState = 2;
            if (answer == kPausePoint3) FirmwareState = 3;
            std::unique_lock lock(holdMutex_);
            while (PauseRequest.load() != 0 && FirmwareState.load() != 0) {
                PauseReached = 1;
                holdChanged_.wait(lock);
            }
        }
        const Options options = OptionsNow();
        // For example, with autoStopSeconds 60 and idleSince_ 100, a time of 161 gives 61 > 60 and
        // the monitor stops. workerStopped_ makes Stop skip its own sequence.
        if (options.autoStop && MonitorRun.load() != 0 &&
            static_cast<int64_t>(NowSeconds() - idleSince_.load()) > options.autoStopSeconds) {
            workerStopped_ = true;
            MonitorRun = 0;
            PauseRequest = 0;
            PauseReached = 0;
            board_.bus.ArmNotice();
            board_.clock.Sleep(kStopSettleMs);
            StopSequence();
        }
    }
    // The poll phase always moves to fetch, even after a stop; the outer loop then exits on
    // MonitorRun.
    phase_ = Phase::Fetch;
    noProgress_ = 0;
    fastPoll_ = true;
}

void DebugMonitor::ResetParser() {
    parserState_ = 0;
    length_ = 0;
    taken_ = 0;
    xor_ = 0;
    value_ = 0;
    text_.clear();
    hexText_.clear();
}

void DebugMonitor::FetchOnce() {
    const std::optional<uint8_t> fetched = DebugCommandExchange(board_.bus, board_.clock, kFetch, true, kCommandPauseMs);
    // A fetch the link reports as failed gave no byte of the message: the
    // frame in progress is dropped, never finished with a byte the board
    // did not give.
    if (fetched) {
        TakeFrameByte(*fetched);
    } else {
        ResetParser();
    }
    const int before = noProgress_++;
    // noProgress_ counts fetches since the last accepted frame header byte. Without progress,
    // before reaches 51 on the 52nd fetch, which triggers Resync, but only while the parser is in
    // states 0 to 2.
    if (before > kNoProgressLimit && parserState_ <= 2) Resync();
}

void DebugMonitor::TakeFrameByte(uint8_t b) {
    // A frame is kFrameStart, then kFrameSecond, then a length byte, then that many bytes, then a
    // checksum equal to the XOR of those bytes. All but the last four are text, and the last four
    // form value_ big-endian.
    switch (parserState_) {
        case 0:
            if (b == kFrameStart) {
                parserState_ = 1;
                noProgress_ = 0;
            }
            break;
        case 1:
            if (b == kFrameSecond) {
                parserState_ = 2;
                noProgress_ = 0;
            }
            break;
        case 2:
            // Repeats of kFrameSecond are skipped before the length byte.
            if (b != kFrameSecond) {
                length_ = b;
                parserState_ = 3;
                noProgress_ = 0;
            }
            break;
        default:
            if (taken_ < length_) {
                // With length 6, bytes 1 and 2 are text and bytes 3 to 6 are the value. With a
                // length below 4, every byte goes to the value.
                if (length_ >= 4 && taken_ < length_ - 4) {
                    text_ += TextCharacter(b);
                } else {
                    hexText_ += platform::HexByte(b) + " ";
                    value_ = value_ << 8 | b;
                }
                xor_ ^= b;
                ++taken_;
                break;
            }
            if (b == xor_) {
                if (value_ == kTextOnly) {
                    Post({Event::Row, text_, "", ""});
                } else {
                    // For example, value_ 0xFFFFFFFE shows as "4294967294" unsigned or "-2"
                    // signed.
                    const std::string value = OptionsNow().unsignedValue
                                                  ? std::to_string(value_)
                                                  : std::to_string(static_cast<int32_t>(value_));
                    Post({Event::Row, text_, value, hexText_});
                }
                // kTaken acknowledges the message, and polling resumes.
                Exchange(kTaken, false, 0);
                phase_ = Phase::Poll;
            } else if (mismatches_ < 3) {
                ++mismatches_;
            } else {
                Post({Event::Row, kChecksumRow, "", ""});
                Exchange(kTaken, false, 0);
                mismatches_ = 0;
                phase_ = Phase::Poll;
            }
            ResetParser();
            break;
    }
}

void DebugMonitor::Resync() {
    bool found = false;
    // This sends up to kQueryLimit queries. A kPending answer keeps fetching; otherwise the worker
    // returns to polling.
    for (int query = 0; query < kQueryLimit && !found; ++query) found = Exchange(kQuery, true, kCommandPauseMs) == kPending;
    noProgress_ = 0;
    phase_ = found ? Phase::Fetch : Phase::Poll;
    ResetParser();
}

void DebugMonitor::StopSequence() {
    // This makes up to 10 tries. Either outcome posts its marker row and then Stopped.
    for (int tries = 0; tries < kStopTries; ++tries) {
        if (Exchange(kStopOutput, true, 0) == kAccepted) {
            Post({Event::Row, kStopRow, "", ""});
            Post({Event::Stopped, "", "", ""});
            return;
        }
    }
    Post({Event::Row, kForceRow, "", ""});
    Post({Event::Stopped, "", "", ""});
}

void DebugMonitor::Stop() {
    // The flags are cleared and the hold is woken before the join, so a held or polling worker can
    // exit. Delivering after the join puts the worker's rows before the stop rows.
    MonitorRun = 0;
    PauseRequest = 0;
    PauseReached = 0;
    WakeHold();
    board_.bus.ArmNotice();
    board_.clock.Sleep(kStopSettleMs);
    JoinWorker();
    DeliverEvents();
    // The auto stop ran the sequence on the worker: one sequence at a time.
    if (workerStopped_.exchange(false)) return;
    StopSequence();
    DeliverEvents();
}

void DebugMonitor::Pause() {
    // Finished waiters are reaped first, so waiters_ does not grow with each Pause.
    JoinFinishedWaiters(false);
    PauseRequest = 1;
    auto done = std::make_shared<std::atomic<bool>>(false);
    waiters_.push_back({std::thread([this, done] {
                            RunPauseWaiter();
                            *done = true;
                        }),
                        done});
}

void DebugMonitor::RunPauseWaiter() {
    // This checks every 500 ms for up to 22 waits, about 11 s. It posts PauseHeld once the hold is
    // reached or the monitor has stopped, and returns silently if the request is withdrawn or the
    // waits run out.
    for (int waits = 0;;) {
        if (PauseReached.load() != 0 || MonitorRun.load() == 0) {
            Post({Event::PauseHeld, "", "", ""});
            return;
        }
        board_.clock.Sleep(kWaiterPauseMs);
        ++waits;
        if (PauseRequest.load() == 0 || waits >= kWaiterWaits) return;
    }
}

bool DebugMonitor::RunFirmware() {
    // The bus is this thread's only while the worker holds or is gone.
    const bool mayQuery = PauseReached.load() != 0 || !workerAlive_.load();
    // At a kind-1 pause point, the queries may find the message pending and change the state to 2.
    if (FirmwareState.load() == 1 && mayQuery) {
        for (int query = 0; query < kQueryLimit; ++query) {
            const uint8_t answer = Exchange(kQuery, true, 0);
            if (answer == kPending) FirmwareState = 2;
            if (answer == kPending || answer == kWaiting) break;
        }
    }
    // Restarting the idle clock makes auto stop count from this run.
    idleSince_ = NowSeconds();
    {
        // Clearing the request under holdMutex_ and then notifying wakes a worker that is held in
        // PollPhase.
        std::lock_guard lock(holdMutex_);
        PauseRequest = 0;
        PauseReached = 0;
    }
    holdChanged_.notify_all();
    if (FirmwareState.load() == 2) {
        StatePolling = 0;  // nothing is sent: the worker fetches the message
        return true;
    }
    if (MonitorRun.load() != 0) {
        ResumeRequest = 1;  // the worker sends the run and tells when it was not delivered
        return true;
    }
    const bool delivered = LetFirmwareGoOn();
    // No exchange follows the go-on here: the action ends it, so the port
    // is not kept past it (nor left mid-transaction to whoever gets it when
    // the program ends).
    EndDebugCommand(board_.bus);
    return delivered;
}

}  // namespace vex
