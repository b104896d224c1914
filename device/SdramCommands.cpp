/*
 * Drives the SDRAM tab's commands: each command takes the bus mutex, selects a register page
 * through kPageSelect, writes through the given RegisterRun and, in most cases, returns what
 * SdramApplyTiming reports. The run stops at its first failed access, and run.Ok() is checked
 * before any wait or read that depends on it. PlanVivaflow and PlanMemoryClock only compute;
 * RunVivaflow and SetMemoryClock write their plans.
 */
#include "device/SdramCommands.h"

#include <cmath>
#include <mutex>

#include "device/SdramInterface.h"
#include "device/RegisterRun.h"
#include "device/BoardBusLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

using namespace sdram;

constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kFreezeWaitMs = 20;
constexpr uint8_t kFreezeBufferMode = 0x42;
constexpr int kDividerN = 13;

}  // namespace

void PhasePreamble(BoardBus bus, platform::Clock& clock, bool wait) {
    BoardLink& link = LinkBehind(bus);
    link.McuStop();
    if (wait) clock.Sleep(kSettleMs);
}

bool ApplySdramTiming(RegisterRun& run, SdramType type, const SdramTiming& timing) {
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    run.Write(kMemType, static_cast<uint8_t>(PhaseSdramTypeCode(type) + timing.cas));
    // Example: invert 1 and delay 3 give 1 x 8 + 3 = 0x0B, with bit 3 set for the inversion.
    run.Write(kClockDelay, static_cast<uint8_t>(timing.clockInvert * 8 + timing.clockDelay));
    for (int lane = 0; lane < 4; ++lane) {
        run.Write(static_cast<uint8_t>(kDataDelay0 + lane), timing.dataDelays[static_cast<size_t>(lane)]);
    }
    return SdramApplyTiming(run);
}

uint8_t ReadSdramControl1(RegisterRun& run) {
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    return run.Read(kControl1, false);
}

void SendFreezeCommand(RegisterRun& run, platform::Clock& clock, FreezeCommand command) {
    std::lock_guard lock(run.bus.BusMutex());
    if (!run.Write(kPageSelect, kBufferPage) || !run.Write(kBufferMode, kFreezeBufferMode)) return;
    clock.Sleep(kFreezeWaitMs);
    run.Write(kCrcTest, static_cast<uint8_t>(command));
}

VivaflowPlan PlanVivaflow(const VivaflowSetting& setting) {
    // Buffer bits 4, 5 and 6 map to 12, 15 and 18 bits; any other value gives 0, so words is 0,
    // number 0 and remain 4.
    const int bits = setting.bufferBits == 4 ? 12 : setting.bufferBits == 5 ? 15 : setting.bufferBits == 6 ? 18 : 0;
    // Multiplying by 0.015625 divides by 64, rounded up. Example: 1024 x 768 x 12 = 9437184 gives
    // 147456 words; with length 100, number is 1474 and 56 words are left over.
    const auto words =
        static_cast<int64_t>(std::ceil(static_cast<float>(setting.width * setting.height * bits) * 0.015625f));
    VivaflowPlan plan;
    plan.number = words / setting.length;
    // An exact division still sends a remainder of 4; otherwise the leftover is rounded up to a
    // multiple of 4, so 56 stays 56 and 57 becomes 60.
    plan.remain = 4;
    if (words % setting.length != 0) {
        plan.remain = words - plan.number * setting.length;
        if (plan.remain % 4 != 0) plan.remain = (plan.remain / 4 + 1) * 4;
    }
    return plan;
}

VivaflowStatus RunVivaflow(RegisterRun& run, platform::Clock& clock, const VivaflowSetting& setting,
                           const VivaflowPlan& plan) {
    const int64_t length = setting.length;
    VivaflowStatus status;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kBufferPage);
    run.Write(kBufferMode, 0x00);
    run.Write(kVivaflowControl, 0xC0);
    // Half the length goes to both 0xC0 and 0xC1, and the number is split into high and low bytes,
    // e.g. 1474 = 0x05C2 gives 0x05 and 0xC2.
    run.Write(kVivaflowHalfLength, static_cast<uint8_t>(length / 2));
    run.Write(kVivaflowHalfLength + 1, static_cast<uint8_t>(length / 2));
    run.Write(kVivaflowNumberHigh, static_cast<uint8_t>(plan.number >> 8));
    run.Write(kVivaflowNumberLow, static_cast<uint8_t>(plan.number & 0xFF));
    run.Write(kVivaflowLength, static_cast<uint8_t>(length));
    run.Write(kVivaflowRemain, static_cast<uint8_t>(plan.remain));
    run.Write(kPageSelect, kTimingPage);
    run.Write(kRtcWrite, 0x88);
    run.Write(kRegisterB0, 0x44);
    status.applied = SdramApplyTiming(run);
    if (!status.applied) return status;
    run.Write(kPageSelect, kBufferPage);
    if (setting.bufferBits >= 4 && setting.bufferBits <= 6) {
        // Buffer bits 4, 5 and 6 give modes 0x42, 0x41 and 0x40; any other value leaves the 0x00
        // written above.
        run.Write(kBufferMode, static_cast<uint8_t>(0x46 - setting.bufferBits));
    }
    run.Write(kVivaflowStart, 0x01);
    if (!run.Ok()) return status;
    clock.Sleep(kSettleMs);
    const uint8_t buffer = run.Read(kVivaflowStart, false);
    const uint8_t fifo = run.Read(kFifoStatus, false);
    // Status bits that did not come through report nothing.
    if (!run.Ok()) return status;
    status.bufferWriteOverflow = (buffer & 0x04) != 0;
    status.bufferReadUnderflow = (buffer & 0x20) != 0;
    status.fifoOverflow = (fifo & 0x22) != 0;
    status.fifoUnderflow = (fifo & 0x11) != 0;
    return status;
}

bool SetOdStartAddress(RegisterRun& run, int32_t bank, int32_t row, int32_t column) {
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kBufferPage);
    run.Write(kOdStartRow, static_cast<uint8_t>(row >> 5));
    // Only the row's low five bits survive the 8-bit cast. Example: row 0x47 and bank 2 give 0x02
    // above and 7 x 8 + 2 x 2 + 1 = 0x3D here.
    run.Write(kOdStartRowBank,
              static_cast<uint8_t>(static_cast<uint32_t>(row) * 8 + static_cast<uint32_t>(bank) * 2 + 1));
    run.Write(kOdStartColumn, static_cast<uint8_t>(column));
    return SdramApplyTiming(run);
}

MemoryClockPlan PlanMemoryClock(double megahertz) {
    MemoryClockPlan plan;
    // M is rounded to the nearest whole number. Example: 100 MHz gives floor(100 x 26 / 24.576 +
    // 0.5) = 106, and 106 x 12.288 / 13 is about 100.19 MHz.
    plan.m = std::floor(megahertz * 2 * kDividerN / 24.576 + 0.5);
    plan.megahertz = static_cast<float>(plan.m) * 12.288f / static_cast<float>(kDividerN);
    return plan;
}

bool SetMemoryClock(RegisterRun& run, platform::Clock& clock, const MemoryClockPlan& plan) {
    {
        std::lock_guard lock(run.bus.BusMutex());
        run.Write(kPageSelect, kClockPage);
        run.Write(kClockSetup0, 0x00);
        run.Write(kClockSetup1, 0x00);
        run.Write(kClockSetup2, 0x04);
        if (plan.InRange()) {
            run.Write(kClockM, static_cast<uint8_t>(static_cast<int>(plan.m) - 2));
            run.Write(kClockN, kDividerN - 2);
        }
    }
    if (!run.Ok()) return false;
    clock.Sleep(kSettleMs);
    return SdramApplyTiming(run);
}

}  // namespace vex
