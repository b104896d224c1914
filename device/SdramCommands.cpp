#include "device/SdramCommands.h"

#include <cmath>
#include <mutex>

#include "device/SdramInterface.h"
#include "link/BoardLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

using namespace sdram;

constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kFreezeWaitMs = 20;
constexpr uint8_t kFreezeBufferMode = 0x42;
constexpr int kDividerN = 13;

}  // namespace

void PhasePreamble(BoardLink& link, platform::Clock& clock, bool wait) {
    link.McuStop();
    if (wait) clock.Sleep(kSettleMs);
}

bool ApplySdramTiming(BoardLink& link, SdramType type, const SdramTiming& timing) {
    std::lock_guard lock(link.BusMutex());
    link.RegWrite(kPageSelect, kTimingPage);
    link.RegWrite(kMemType, static_cast<uint8_t>(PhaseSdramTypeCode(type) + timing.cas));
    link.RegWrite(kClockDelay, static_cast<uint8_t>(timing.clockInvert * 8 + timing.clockDelay));
    for (int lane = 0; lane < 4; ++lane) {
        link.RegWrite(static_cast<uint8_t>(kDataDelay0 + lane), timing.dataDelays[static_cast<size_t>(lane)]);
    }
    return SdramApplyTiming(link);
}

uint8_t ReadSdramControl1(BoardLink& link) {
    std::lock_guard lock(link.BusMutex());
    link.RegWrite(kPageSelect, kTimingPage);
    return link.RegReadByte(kControl1, false);
}

void SendFreezeCommand(BoardLink& link, platform::Clock& clock, FreezeCommand command) {
    std::lock_guard lock(link.BusMutex());
    link.RegWrite(kPageSelect, kBufferPage);
    link.RegWrite(kBufferMode, kFreezeBufferMode);
    clock.Sleep(kFreezeWaitMs);
    link.RegWrite(kCrcTest, static_cast<uint8_t>(command));
}

VivaflowPlan PlanVivaflow(const VivaflowSetting& setting) {
    const int bits = setting.bufferBits == 4 ? 12 : setting.bufferBits == 5 ? 15 : setting.bufferBits == 6 ? 18 : 0;
    const auto words =
        static_cast<int64_t>(std::ceil(static_cast<float>(setting.width * setting.height * bits) * 0.015625f));
    VivaflowPlan plan;
    plan.number = words / setting.length;
    plan.remain = 4;
    if (words % setting.length != 0) {
        plan.remain = words - plan.number * setting.length;
        if (plan.remain % 4 != 0) plan.remain = (plan.remain / 4 + 1) * 4;
    }
    return plan;
}

VivaflowStatus RunVivaflow(BoardLink& link, platform::Clock& clock, const VivaflowSetting& setting,
                           const VivaflowPlan& plan) {
    const int64_t length = setting.length;
    VivaflowStatus status;
    std::lock_guard lock(link.BusMutex());
    link.RegWrite(kPageSelect, kBufferPage);
    link.RegWrite(kBufferMode, 0x00);
    link.RegWrite(kVivaflowControl, 0xC0);
    link.RegWrite(kVivaflowHalfLength, static_cast<uint8_t>(length / 2));
    link.RegWrite(kVivaflowHalfLength + 1, static_cast<uint8_t>(length / 2));
    link.RegWrite(kVivaflowNumberHigh, static_cast<uint8_t>(plan.number >> 8));
    link.RegWrite(kVivaflowNumberLow, static_cast<uint8_t>(plan.number & 0xFF));
    link.RegWrite(kVivaflowLength, static_cast<uint8_t>(length));
    link.RegWrite(kVivaflowRemain, static_cast<uint8_t>(plan.remain));
    link.RegWrite(kPageSelect, kTimingPage);
    link.RegWrite(kRtcWrite, 0x88);
    link.RegWrite(kRegisterB0, 0x44);
    status.applied = SdramApplyTiming(link);
    if (!status.applied) return status;
    link.RegWrite(kPageSelect, kBufferPage);
    if (setting.bufferBits >= 4 && setting.bufferBits <= 6) {
        link.RegWrite(kBufferMode, static_cast<uint8_t>(0x46 - setting.bufferBits));
    }
    link.RegWrite(kVivaflowStart, 0x01);
    clock.Sleep(kSettleMs);
    const uint8_t buffer = link.RegReadByte(kVivaflowStart, false);
    const uint8_t fifo = link.RegReadByte(kFifoStatus, false);
    status.bufferWriteOverflow = (buffer & 0x04) != 0;
    status.bufferReadUnderflow = (buffer & 0x20) != 0;
    status.fifoOverflow = (fifo & 0x22) != 0;
    status.fifoUnderflow = (fifo & 0x11) != 0;
    return status;
}

bool SetOdStartAddress(BoardLink& link, int32_t bank, int32_t row, int32_t column) {
    std::lock_guard lock(link.BusMutex());
    link.RegWrite(kPageSelect, kBufferPage);
    link.RegWrite(kOdStartRow, static_cast<uint8_t>(row >> 5));
    link.RegWrite(kOdStartRowBank,
                  static_cast<uint8_t>(static_cast<uint32_t>(row) * 8 + static_cast<uint32_t>(bank) * 2 + 1));
    link.RegWrite(kOdStartColumn, static_cast<uint8_t>(column));
    return SdramApplyTiming(link);
}

MemoryClockPlan PlanMemoryClock(double megahertz) {
    MemoryClockPlan plan;
    plan.m = std::floor(megahertz * 2 * kDividerN / 24.576 + 0.5);
    plan.megahertz = static_cast<float>(plan.m) * 12.288f / static_cast<float>(kDividerN);
    return plan;
}

bool SetMemoryClock(BoardLink& link, platform::Clock& clock, const MemoryClockPlan& plan) {
    {
        std::lock_guard lock(link.BusMutex());
        link.RegWrite(kPageSelect, kClockPage);
        link.RegWrite(kClockSetup0, 0x00);
        link.RegWrite(kClockSetup1, 0x00);
        link.RegWrite(kClockSetup2, 0x04);
        if (plan.InRange()) {
            link.RegWrite(kClockM, static_cast<uint8_t>(static_cast<int>(plan.m) - 2));
            link.RegWrite(kClockN, kDividerN - 2);
        }
    }
    clock.Sleep(kSettleMs);
    return SdramApplyTiming(link);
}

}  // namespace vex
