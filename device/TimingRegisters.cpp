#include "device/TimingRegisters.h"

#include <mutex>

#include "link/BoardLink.h"
#include "link/ScalerModels.h"

namespace vex {

using namespace timing_registers;

std::array<uint8_t, 32> ReadDisplayPort(BoardLink& link) {
    std::array<uint8_t, 32> values{};
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return values;
    link.RegWrite(kDisplayIndex, 0);
    link.RegReadRepeated(kDisplayData, kDisplayValues, values);
    return values;
}

HighPeriods ReadHighPeriods(BoardLink& link, uint8_t r58) {
    HighPeriods periods;
    std::lock_guard lock(link.BusMutex());
    if (link.CarriesPlainI2c()) {
        link.RegWrite(kHighSelect, static_cast<uint8_t>(r58 & 0xFE));
        link.RegRead(kHighPeriod, 2, true, periods.horizontal);
        link.RegWrite(kHighSelect, static_cast<uint8_t>(r58 | 0x01));
        link.RegRead(kHighPeriod, 2, true, periods.vertical);
    }
    link.RegWrite(kHighSelect, r58);
    return periods;
}

std::array<uint8_t, 16> ReadClockRegisters(BoardLink& link, uint8_t scalerType) {
    std::array<uint8_t, 16> bytes{};
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return bytes;
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    if (model == nullptr || model->PageOneClockRegister() == 0) return bytes;
    link.RegWrite(model->pageSelectRegister, 1);
    link.RegRead(model->PageOneClockRegister(), 16, true, bytes);
    return bytes;
}

}  // namespace vex
