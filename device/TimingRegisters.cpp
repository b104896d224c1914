/*
 * Runs the timing panel's register sequences on the link behind a BoardBus. These are the plain
 * reads of the display-timing port, the high periods and page 1's clock registers, the "Measure"
 * sequence, and two read-modify-writes. Each function locks the link's bus mutex for its whole
 * run. ReadTimingPanel and MeasureTiming call the read functions, which lock again while the outer
 * lock is held. A link that reports a transfer as failed gives nullopt or a failure outcome. A
 * link without plain I2C gets zeros, with nothing read.
 */
#include "device/TimingRegisters.h"

#include <algorithm>
#include <mutex>

#include "device/BoardBusLink.h"
#include "device/RegisterRun.h"
#include "link/ScalerModels.h"
#include "platform/Clock.h"

namespace vex {

using namespace timing_registers;

namespace {
// Waits in milliseconds for Clock::Sleep: one after the start write, one before each poll, and one
// on each side of the read-bit write.
constexpr uint32_t kMeasureStartWaitMs = 50;
constexpr uint32_t kMeasurePollWaitMs = 10;
constexpr uint32_t kMeasureSettleMs = 25;
}  // namespace

// Three flag tests. The first is bit 5 of 0x52 set with bit 7 clear, so 0x30 fails while 0xA0
// passes. The second is either of bits 5-4 of 0x54. The third is bit 4 of 0x52.
bool MeasureFailed(uint8_t r52, uint8_t r54) {
    return (r52 & 0xA0) == 0x20 || (r54 & 0x30) != 0 || (r52 & 0x10) != 0;
}

std::optional<std::array<uint8_t, 32>> ReadDisplayPort(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    std::array<uint8_t, 32> values{};
    std::lock_guard lock(link.BusMutex());
    // Zeros rather than nullopt, so ReadTimingPanel goes on to the high periods.
    if (!link.CarriesPlainI2c()) return values;
    // Index 0 is written once, then only kDisplayValues (22) of the 32 bytes are asked for from
    // the data port.
    if (!link.RegWrite(kDisplayIndex, 0) || !link.RegReadRepeated(kDisplayData, kDisplayValues, values)) {
        return std::nullopt;
    }
    return values;
}

std::optional<HighPeriods> ReadHighPeriods(BoardBus bus, uint8_t r58) {
    BoardLink& link = LinkBehind(bus);
    HighPeriods periods;
    std::lock_guard lock(link.BusMutex());
    RegisterRun run(bus);
    // Clearing bit 0 selects horizontal and setting it selects vertical. For example, r58 = 0x03
    // writes 0x02 and then 0x03. Without plain I2C nothing is read, but the restore write below
    // still goes out.
    if (link.CarriesPlainI2c() && run.Write(kHighSelect, static_cast<uint8_t>(r58 & 0xFE)) &&
        run.ReadInto(kHighPeriod, 2, true, periods.horizontal)) {
        // These two results are not checked here; run.Ok() below reflects them.
        run.Write(kHighSelect, static_cast<uint8_t>(r58 | 0x01));
        run.ReadInto(kHighPeriod, 2, true, periods.vertical);
    }
    // The select bit goes back even after a failed read.
    const bool restored = link.RegWrite(kHighSelect, r58);
    // A failed read or a failed restore each give nothing, even when both periods came through.
    if (!run.Ok() || !restored) return std::nullopt;
    return periods;
}

std::optional<std::array<uint8_t, 16>> ReadClockRegisters(BoardBus bus, uint8_t scalerType) {
    BoardLink& link = LinkBehind(bus);
    std::array<uint8_t, 16> bytes{};
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return bytes;
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    // A model not in the table, or one whose PageOneClockRegister is 0, gives zeros with nothing
    // sent.
    if (model == nullptr || model->PageOneClockRegister() == 0) return bytes;
    RegisterRun run(bus);
    // Page 1 is selected through the model's page-select register and is not selected back here.
    if (!run.Write(model->pageSelectRegister, 1) || !run.ReadInto(model->PageOneClockRegister(), 16, true, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<TimingPanelReads> ReadTimingPanel(BoardBus bus, uint8_t scalerType, bool portAndHighPeriods,
                                                uint8_t r58) {
    TimingPanelReads reads;
    // Keeps the port, high-period and clock reads inside one hold of the bus.
    std::lock_guard lock(bus.BusMutex());
    if (portAndHighPeriods) {
        const auto port = ReadDisplayPort(bus);
        // The high periods are read only after the port read came through, so a failed port read
        // also ends the call.
        const auto periods = port ? ReadHighPeriods(bus, r58) : std::nullopt;
        if (!periods) return std::nullopt;
        reads.port = *port;
        reads.highPeriods = *periods;
    }
    // Zeros, with nothing sent, for a model whose clock is on the register page.
    const auto clock = ReadClockRegisters(bus, scalerType);
    if (!clock) return std::nullopt;
    reads.clockRegisters = *clock;
    return reads;
}

TimingMeasurement MeasureTiming(BoardBus bus, platform::Clock& clock, bool highPeriodsBySelect) {
    using Outcome = TimingMeasurement::Outcome;
    BoardLink& link = LinkBehind(bus);
    TimingMeasurement result;
    // Stores the outcome and returns a copy of result as it stands. Fields filled before a
    // failure, such as savedControl, go back with it.
    const auto ended = [&result](Outcome outcome) {
        result.outcome = outcome;
        return result;
    };
    std::lock_guard lock(link.BusMutex());
    std::array<uint8_t, 1> control{};
    if (!link.RegRead(kMeasureControl, 1, true, control)) return ended(Outcome::ReadFailed);
    result.savedControl = control[0];
    // The control is zeroed, then written with the start bit alone, so any other bits it held are
    // dropped.
    if (!link.RegWrite(kMeasureControl, 0x00) || !link.RegWrite(kMeasureControl, kMeasureStart)) {
        return ended(Outcome::WriteFailed);
    }
    clock.Sleep(kMeasureStartWaitMs);
    uint8_t status = 0;
    bool done = false;
    // Up to 41 reads, each after a 10 ms sleep that follows the 50 ms wait, so at least 460 ms of
    // sleeping before NeverEnded.
    for (int poll = 0; poll < kMeasurePolls && !done; ++poll) {
        clock.Sleep(kMeasurePollWaitMs);
        if (!link.RegRead(kMeasureControl, 1, true, control)) return ended(Outcome::ReadFailed);
        status = control[0];
        done = (status & kMeasureStart) == 0;
    }
    if (!done) return ended(Outcome::NeverEnded);
    clock.Sleep(kMeasureSettleMs);
    // The last polled status goes back with bit 6 added. For example, status 0x00 writes 0x40.
    if (!link.RegWrite(kMeasureControl, static_cast<uint8_t>(status | timing_registers::kReadControlBit))) {
        return ended(Outcome::WriteFailed);
    }
    clock.Sleep(kMeasureSettleMs);
    std::array<uint8_t, kMeasureResultCount> read{};
    if (!link.RegRead(kMeasureResults, kMeasureResultCount, true, read)) return ended(Outcome::ReadFailed);
    // The 20 bytes land at their own numbers, 0x47-0x5A. So m[0x52] and m[0x58] are the values
    // just read.
    std::copy(read.begin(), read.end(), result.registers.begin() + kMeasureResults);
    const auto& m = result.registers;
    if (MeasureFailed(m[kMeasureControl], m[0x54])) return ended(Outcome::Failed);
    if (highPeriodsBySelect) {
        const std::optional<HighPeriods> periods = ReadHighPeriods(bus, m[kHighSelect]);
        // Returning here, or at Failed above, skips the restore, so kMeasureControl keeps the read
        // bit.
        if (!periods) return ended(Outcome::HighPeriodsFailed);
        result.highPeriods = *periods;
    }
    // A failed restore still reports Measured; only restored shows it.
    result.restored = link.RegWrite(kMeasureControl, result.savedControl);
    return ended(Outcome::Measured);
}

RegisterChange ToggleMeasureSource(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    RegisterChange change;
    std::array<uint8_t, 1> value{};
    std::lock_guard lock(link.BusMutex());
    // value is set on every path, so callers must check failure before trusting it.
    if (!link.RegRead(kSource, 1, true, value)) {
        change.failure = RegisterChange::Failure::Read;
    } else if (!link.RegWrite(kSource, static_cast<uint8_t>(value[0] ^ 0x01))) {
        change.failure = RegisterChange::Failure::Write;
    } else if (!link.RegRead(kSource, 1, true, value)) {
        change.failure = RegisterChange::Failure::Read;
    }
    change.value = value[0];
    return change;
}

RegisterChange SelectMeasureInput(BoardBus bus, int input) {
    BoardLink& link = LinkBehind(bus);
    RegisterChange change;
    std::array<uint8_t, 1> value{};
    std::lock_guard lock(link.BusMutex());
    if (!link.RegRead(kInput, 1, true, value)) {
        change.failure = RegisterChange::Failure::Read;
        return change;
    }
    // Bits 7-2 are kept and input fills bits 1-0. For example, 0xA7 with input 2 gives 0xA6. input
    // must be 0-3 to stay within those bits.
    change.value = static_cast<uint8_t>((value[0] & 0xFC) | input);
    if (!link.RegWrite(kInput, change.value)) change.failure = RegisterChange::Failure::Write;
    return change;
}

}  // namespace vex
