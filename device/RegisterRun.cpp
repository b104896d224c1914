/*
 * Wraps each BoardLink access in a check of Ok and a call to Take. The first access the link
 * reports as failed is remembered with its register and whether it was a read. Every later call
 * returns false or 0 without touching the link.
 */
#include "device/RegisterRun.h"

#include <array>

#include "device/BoardBusLink.h"
#include "platform/AsciiText.h"

namespace vex {

bool RegisterRun::Take(bool succeeded, bool read, uint8_t reg) {
    // Only the first failure is kept, so FailureText names the access that ended the run.
    if (!succeeded && !failure_) failure_ = Failure{read, reg};
    return succeeded;
}

bool RegisterRun::Write(uint8_t reg, uint8_t value) {
    if (!Ok()) return false;
    return Take(LinkBehind(bus).RegWrite(reg, value), false, reg);
}

bool RegisterRun::FrameWrite(uint8_t reg, uint8_t value) {
    if (!Ok()) return false;
    return Take(LinkBehind(bus).FrameRegWrite(reg, value), false, reg);
}

bool RegisterRun::SendWriteFrame(uint8_t reg, uint8_t value, uint8_t flag) {
    if (!Ok()) return false;
    return Take(LinkBehind(bus).SendWriteFrame(BoardLink::kScalerFrameAddress, reg, value, flag), false, reg);
}

uint8_t RegisterRun::Read(uint8_t reg, bool autoIncrement) {
    std::array<uint8_t, 1> value{};
    // A failed or skipped read gives 0, which looks like a register value; check Ok to tell the
    // two apart.
    return ReadInto(reg, 1, autoIncrement, value) ? value[0] : 0;
}

bool RegisterRun::ReadInto(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    if (!Ok()) return false;
    // A read of several registers records its start register as the one that failed.
    return Take(LinkBehind(bus).RegRead(start, n, autoIncrement, destination), true, start);
}

bool RegisterRun::ReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    if (!Ok()) return false;
    return Take(LinkBehind(bus).RegReadAt(start, n, autoIncrement, destination), true, start);
}

uint8_t RegisterRun::ReadAtFetchPort(uint8_t reg) {
    if (!Ok()) return 0;
    uint8_t value = 0;
    return Take(LinkBehind(bus).RegReadAtFetchPort(reg, value), true, reg) ? value : 0;
}

std::string StoppedText(std::string_view action, std::string_view failure) {
    std::string text(action);
    text += " stopped: ";
    text += failure;
    return text + ".";
}

std::string RegisterRun::FailureText() const {
    // Empty while the run is Ok.
    if (!failure_) return {};
    return std::string(failure_->read ? "reading" : "writing") + " register 0x" + platform::HexByte(failure_->reg) +
           " failed";
}

}  // namespace vex
