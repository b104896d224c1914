#include "device/TimingRegisters.h"

#include <mutex>

#include "device/RegisterRun.h"
#include "link/BoardLink.h"
#include "link/ScalerModels.h"

namespace vex {

using namespace timing_registers;

std::optional<std::array<uint8_t, 32>> ReadDisplayPort(BoardLink& link) {
    std::array<uint8_t, 32> values{};
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return values;
    if (!link.RegWrite(kDisplayIndex, 0) || !link.RegReadRepeated(kDisplayData, kDisplayValues, values)) {
        return std::nullopt;
    }
    return values;
}

std::optional<HighPeriods> ReadHighPeriods(BoardLink& link, uint8_t r58) {
    HighPeriods periods;
    std::lock_guard lock(link.BusMutex());
    RegisterRun run(link);
    if (link.CarriesPlainI2c() && run.Write(kHighSelect, static_cast<uint8_t>(r58 & 0xFE)) &&
        run.ReadInto(kHighPeriod, 2, true, periods.horizontal)) {
        run.Write(kHighSelect, static_cast<uint8_t>(r58 | 0x01));
        run.ReadInto(kHighPeriod, 2, true, periods.vertical);
    }
    // The select bit goes back even after a failed read.
    const bool restored = link.RegWrite(kHighSelect, r58);
    if (!run.Ok() || !restored) return std::nullopt;
    return periods;
}

std::optional<std::array<uint8_t, 16>> ReadClockRegisters(BoardLink& link, uint8_t scalerType) {
    std::array<uint8_t, 16> bytes{};
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return bytes;
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    if (model == nullptr || model->PageOneClockRegister() == 0) return bytes;
    RegisterRun run(link);
    if (!run.Write(model->pageSelectRegister, 1) || !run.ReadInto(model->PageOneClockRegister(), 16, true, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace vex
