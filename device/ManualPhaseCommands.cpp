/*
 * Runs each manual-phase command as one sequence of register accesses through the caller's
 * RegisterRun while holding the link's bus mutex. Each command selects its register page before
 * touching registers. Its loops test run.Ok(), so they end after a failed access. Timing changes
 * are applied through SdramApplyTiming inside the same lock.
 */
#include "device/ManualPhaseCommands.h"

#include <mutex>

#include "device/OdWrites.h"
#include "device/RegisterRun.h"
#include "device/SdramInterface.h"

namespace vex {

std::array<uint8_t, 6> ReadManualTiming(RegisterRun& run) {
    using namespace sdram;
    std::array<uint8_t, 6> values{};
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    // A failed read ends the loop, so the registers after it stay 0 in the returned array.
    for (size_t k = 0; k < values.size() && run.Ok(); ++k) values[k] = run.Read(kManualTimingRegisters[k], false);
    return values;
}

TimingStep StepSdramTiming(RegisterRun& run, std::span<const uint8_t> registers, int delta) {
    using namespace sdram;
    TimingStep step;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    for (const uint8_t reg : registers) {
        // The sum wraps in 8 bits, so 0xFE plus 3 writes 0x01. The read is checked before the
        // write, so a register whose read failed is never written.
        const auto value = static_cast<uint8_t>(run.Read(reg, false) + delta);
        if (!run.Ok() || !run.Write(reg, value)) break;
        step.values.push_back(value);
    }
    // The timing is applied only when every access succeeded; after a break, values holds just the
    // registers written before it.
    step.applied = run.Ok() && SdramApplyTiming(run);
    return step;
}

bool SetRtcWrite(RegisterRun& run, uint8_t value) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    run.Write(kRtcWrite, value);
    return run.Ok() && SdramApplyTiming(run);
}

void FillSdramWords(RegisterRun& run, uint8_t value, int count, SdramAddress start) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kTimingPage);
    // Loads the 32-byte access buffer: each byte's index is selected, value goes to the data port,
    // then the index is reset to 0.
    for (int b = 0; b < 32 && run.Ok(); ++b) {
        run.Write(kPortIndex, static_cast<uint8_t>(b));
        run.Write(kPortData, value);
        run.Write(kPortIndex, 0x00);
    }
    int row = start.row;
    int bank = start.bank;
    int column = start.column;
    for (int written = 0; written < count && row < 2048 && run.Ok(); ++written) {
        run.Write(kAddressHigh, static_cast<uint8_t>(row >> 6));
        // row >> 6 carries row bits 6 and up, and after the 8-bit cast row * 4 + bank keeps row
        // bits 0..5 above the bank bit: row 100 in bank 1 gives 0x01 and 0x91.
        run.Write(kAddressLow, static_cast<uint8_t>(row * 4 + bank));
        run.Write(kAddressColumn, static_cast<uint8_t>(column));
        run.Write(kPortIndex, 0x00);
        run.Write(kPortIndex, kPortWrite);
        run.Write(kPortIndex, 0x00);
        column += 4;
        // Column 254 becomes 2 in the next bank; in bank 1 it becomes 2 in bank 0 of the next row.
        if (column >= 256) {
            column -= 256;
            if (++bank > 1) {
                bank = 0;
                ++row;
            }
        }
    }
}

void SetBufferMode(RegisterRun& run, uint8_t mode) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kBufferPage);
    run.Write(kBufferMode, mode);
}

void SetOdCompressionParameters(RegisterRun& run) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kBufferPage);
    for (const RegisterValue& parameter : kOdCompressionParameters) run.Write(parameter.reg, parameter.value);
}

void FillOdTable(RegisterRun& run, uint8_t value) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    for (int i = 0; i < kOdSize && run.Ok(); ++i) {
        for (int j = 0; j < kOdSize && run.Ok(); ++j) {
            // Skipping cell (32, 32) leaves 1088 cells written.
            if (i == kOdSize - 1 && j == kOdSize - 1) break;
            run.Write(kPageSelect, kOdPage);
            run.Write(kOdRowRegister, static_cast<uint8_t>(i + 0x80));
            run.Write(kOdColumnRegister, static_cast<uint8_t>(j + 0xC0));
            run.Write(kOdValuePort, value);
        }
    }
}

void StartCompressionCompare(RegisterRun& run) {
    using namespace sdram;
    std::lock_guard lock(run.bus.BusMutex());
    run.Write(kPageSelect, kBufferPage);
    const uint8_t mode = run.Read(kBufferMode, false);
    const uint8_t control = run.Read(kVivaflowControl, false);
    // Bits set on a byte that did not come through would clear the others.
    run.Write(kBufferMode, static_cast<uint8_t>(mode | kCompareModeBit));
    run.Write(kVivaflowControl, static_cast<uint8_t>(control | kCompareControlBit));
}

}  // namespace vex
