#include "board/McuSerialPeer.h"

namespace board {

namespace {

constexpr McuSerialPeer::Frame kHaltFrame = {0x5A, 0x01, 0x02, 0x03, 0x04};
constexpr McuSerialPeer::Frame kRunFrame = {0x5B, 0x04, 0x03, 0x02, 0x01};
constexpr uint8_t kJunkByte = 0xEE;
// How often the worker looks again after a wait that brought no input.
constexpr int kIdlePollMs = 2;

}  // namespace

McuSerialPeer::McuSerialPeer(BoardMcu& mcu, std::recursive_mutex* boardLock)
    : mcu_(mcu), boardLock_(boardLock), worker_([this] { Run(); }) {
    // Before the PC can open it: a port that goes away (SetGoneAfterFrames)
    // keeps its name from every line made later, which the PC would open
    // in its place.
    pty_.HoldLine();
    // Returns once the worker's start is behind it: from then on it
    // allocates nothing until a frame comes, so a process that forks (a
    // test that runs a piece as another user) never copies a lock the
    // worker held in the middle of its start.
    std::unique_lock lock(framesMutex_);
    framesChanged_.wait(lock, [this] { return workerRunning_; });
}

McuSerialPeer::~McuSerialPeer() {
    pty_.Wake();
    worker_.join();
}

std::vector<McuSerialPeer::Frame> McuSerialPeer::ReceivedFrames() const {
    std::lock_guard lock(framesMutex_);
    return frames_;
}

void McuSerialPeer::ClearReceivedFrames() {
    std::lock_guard lock(framesMutex_);
    frames_.clear();
}

bool McuSerialPeer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(framesMutex_);
    return framesChanged_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

void McuSerialPeer::Run() {
    Frame frame{};
    size_t filled = 0;
    {
        std::lock_guard lock(framesMutex_);
        workerRunning_ = true;
    }
    framesChanged_.notify_all();
    for (;;) {
        const platform::PseudoTerminal::Event event = pty_.Wait(-1);
        if (event == platform::PseudoTerminal::Event::Woken) return;
        if (event == platform::PseudoTerminal::Event::Input) {
            uint8_t bytes[256];
            const int got = pty_.Read(bytes, static_cast<int>(sizeof bytes));
            for (int i = 0; i < got; ++i) {
                frame[filled++] = bytes[i];
                if (filled < frame.size()) continue;
                filled = 0;
                if (goneAfter_ == 0) {
                    // Closed before the frame is listed: whoever waits for
                    // it finds the port gone.
                    pty_.Close();
                    Received(frame);
                    return;
                }
                // Counted before the frame is listed or answered: a count
                // set by whoever saw that (a test, once the reply came)
                // starts at the next frame instead of being taken by this one.
                if (goneAfter_ > 0) --goneAfter_;
                Execute(frame);
            }
            if (got > 0) continue;
        }
        // Nothing came (the line is held, so the PC's closing its side is
        // no event): look again shortly.
        if (pty_.WokenWithin(kIdlePollMs)) return;
    }
}

void McuSerialPeer::Execute(const Frame& frame) {
    std::vector<uint8_t> reply;
    auto board = boardLock_.Hold();
    switch (connected_ ? frame[0] : 0) {
        case 0x5A:
            if (frame == kHaltFrame) mcu_.SetHalted(true);
            break;
        case 0x5B:
            if (frame == kRunFrame) mcu_.SetHalted(false);
            break;
        case 0x5C:
            reply.push_back(frame[0]);
            for (int i = 0; i < frame[3]; ++i) {
                reply.push_back(mcu_.ReadDevice(frame[1], static_cast<uint8_t>(frame[2] + i)));
            }
            break;
        case 0x5D:
            mcu_.WriteDevice(frame[1], frame[2], frame[3]);
            break;
        default:
            break;
    }
    board.unlock();
    Received(frame);
    if (!reply.empty()) SendReply(std::move(reply));
}

void McuSerialPeer::Received(const Frame& frame) {
    {
        std::lock_guard lock(framesMutex_);
        frames_.push_back(frame);
    }
    framesChanged_.notify_all();
}

void McuSerialPeer::SendReply(std::vector<uint8_t> reply) {
    if (silent_) return;
    const int keep = shortReply_;
    if (keep >= 0 && static_cast<size_t>(keep) < reply.size()) reply.resize(static_cast<size_t>(keep));
    const int extra = extraBytes_;
    if (extra > 0) reply.insert(reply.end(), static_cast<size_t>(extra), kJunkByte);
    const int late = lateReplyMs_;
    if (late > 0 && pty_.WokenWithin(late)) return;
    // A reply the PC does not take waits on its side of the line until its
    // next frame clears the input, which the link does before every frame.
    pty_.WriteAll(reply.data(), reply.size());
}

}  // namespace board
