/*
 * Identifies the scaler from two readings of its identification register, taken under one bus hold
 * after halting the MCU.
 */
#include "link/ModelIdentification.h"

#include <array>
#include <mutex>

namespace vex {

namespace {
constexpr int kIdReadingGap = 50;
}  // namespace

DetectedModel IdentifyScaler(BoardLink& link) {
    // The halt and both reads form one bus operation.
    std::lock_guard lock(link.BusMutex());
    const int commType = link.CommType();
    link.McuStop(commType);
    std::array<uint8_t, 16> scratch{};
    link.ReadScalerIdInto(commType, scratch);
    const uint8_t first = scratch[0];
    link.pacer().BusyWait(kIdReadingGap);
    link.ReadScalerIdInto(commType, scratch);
    return ScalerTypeForReadings(first, scratch[0]);
}

}  // namespace vex
