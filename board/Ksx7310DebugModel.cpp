/*
 * Simulates the KSX7310 debug slave by collecting each write transaction's bytes in frame_ and
 * decoding them only at Stop. A read returns the latch only when the first byte of the latest
 * write set the pointer to 0x0A. Write marks a frame refused as soon as its fourth byte names the
 * unserved item and sub-address, which withholds the acknowledgement and makes Decode skip the
 * frame. A latch command stores its value as pending with a ready time. ApplyPendingLatch, called
 * from Read and from the next Decode, promotes it once the clock reaches that time, so an early
 * read returns the previous latch.
 */
#include "board/Ksx7310DebugModel.h"

#include "platform/Clock.h"

namespace board {

namespace {
constexpr uint8_t kResultPointer = 0x0A;
constexpr uint8_t kKsxEnterDebug = 0x99;
constexpr uint8_t kKsxRun = 0x88;
}  // namespace

// A read start leaves frame_ and refused_ as they are, and pointer_ is never reset here, so a read
// uses the first byte of the latest write frame.
bool Ksx7310DebugModel::Begin(bool read) {
    if (!read) {
        frame_.clear();
        refused_ = false;
    }
    return true;
}

bool Ksx7310DebugModel::Write(uint8_t byte) {
    frame_.push_back(byte);
    // Every write frame's first byte becomes the pointer, so a command frame starting 0x00 makes
    // later reads return 0xFF until a [0A] write comes.
    if (frame_.size() == 1) pointer_ = byte;
    // [00 c dir s]: the sub-address byte of a read or write command.
    if (frame_.size() == 4 && frame_[0] == 0x00 && unserved_ && frame_[1] == unserved_->first &&
        frame_[3] == unserved_->second) {
        refused_ = true;
    }
    // Once refused, every later byte of the same frame is unacknowledged too, because refused_
    // stays set until the next write Begin.
    return !refused_;
}

uint8_t Ksx7310DebugModel::Read() {
    if (pointer_ != kResultPointer) return 0xFF;
    // A pending latch whose time has passed is applied here, so a late read sees the new value
    // without another command.
    ApplyPendingLatch();
    return latch_;
}

void Ksx7310DebugModel::Stop() {
    // Decode sees the bytes of the write that just ended; RepeatedStart clears without decoding,
    // so the [0A] pointer write is never decoded.
    Decode();
    frame_.clear();
}

void Ksx7310DebugModel::RepeatedStart() {
    // The random read's sub-address write ends here; it sets only the pointer.
    frame_.clear();
}

uint8_t Ksx7310DebugModel::Register(int item, int subAddress) const {
    if (item < kFirstItem || item > kLastItem || subAddress < 0 || subAddress > 255) return 0;
    // Item 0x01 maps to row 0 and item 0x33 to row 0x32, the array's last.
    return registers_[static_cast<size_t>(item - kFirstItem)][static_cast<size_t>(subAddress)];
}

void Ksx7310DebugModel::SetRegister(int item, int subAddress, uint8_t value) {
    if (item < kFirstItem || item > kLastItem || subAddress < 0 || subAddress > 255) return;
    registers_[static_cast<size_t>(item - kFirstItem)][static_cast<size_t>(subAddress)] = value;
}

void Ksx7310DebugModel::SetProcessingTime(platform::Clock* clock, uint32_t microseconds) {
    clock_ = clock;
    processingUs_ = microseconds;
}

uint64_t Ksx7310DebugModel::NowMicroseconds() const {
    if (clock_ == nullptr) return 0;
    const int64_t frequency = clock_->PerformanceFrequency();
    if (frequency <= 0) return 0;
    const int64_t counter = clock_->PerformanceCounter();
    // Counter ticks become microseconds through long double, so counter times one million cannot
    // overflow 64 bits; counter 3000 at frequency 1000 gives 3000000.
    return static_cast<uint64_t>(static_cast<long double>(counter) * 1000000.0L / static_cast<long double>(frequency));
}

void Ksx7310DebugModel::ApplyPendingLatch() {
    if (latchPending_ && (clock_ == nullptr || NowMicroseconds() >= latchReadyAt_)) {
        latch_ = pendingLatch_;
        latchPending_ = false;
    }
}

void Ksx7310DebugModel::Decode() {
    // Refused frames, frames shorter than two bytes and frames not starting with 0x00 (such as the
    // [0A] pointer write) do nothing and are not counted.
    if (refused_ || frame_.size() < 2 || frame_[0] != 0x00) return;
    ++commands_;
    // A ready latch is applied before this command can overwrite pendingLatch_; one not yet ready
    // is lost if this command is another latch.
    ApplyPendingLatch();
    if (frame_.size() == 2) {
        if (frame_[1] == kKsxEnterDebug) debugMode_ = true;
        if (frame_[1] == kKsxRun) debugMode_ = false;
        return;
    }
    const int item = frame_[1];
    if (item < kFirstItem || item > kLastItem) return;
    if (frame_.size() == 4 && frame_[2] == 0x00) {
        pendingLatch_ = Register(item, frame_[3]);
        latchPending_ = true;
        // With processingUs_ 500 at clock time 1000, the ready time is 1500: a Read at 1200 gives
        // the old latch, one at 1500 the new one.
        latchReadyAt_ = NowMicroseconds() + processingUs_;
        if (clock_ == nullptr || processingUs_ == 0) ApplyPendingLatch();
    } else if (frame_.size() == 5 && frame_[2] == 0x01) {
        SetRegister(item, frame_[3], frame_[4]);
    }
}

}  // namespace board
