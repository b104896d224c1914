/*
 * Identifies the scaler by halting the MCU and comparing two ID readings taken a short busy-wait
 * apart. Detect then records the model on the link and reports it through the hooks. Detections
 * whose readings agree feed the auto-lock counter kept in TypeLock.
 */
#include "device/ModelDetection.h"

#include <array>
#include <mutex>

#include "device/BoardBusLink.h"

namespace vex {

namespace {
constexpr int kIdReadingGap = 50;
}  // namespace

std::optional<DetectedModel> IdentifyScaler(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const LinkKind stored = link.StoredLink();
    link.McuStop(stored);
    std::array<uint8_t, 16> scratch{};
    // Only byte 0 of each reading is used, and it is saved before the second read reuses scratch.
    if (!link.ReadScalerIdInto(stored, scratch)) return std::nullopt;
    const uint8_t first = scratch[0];
    link.pacer().BusyWait(kIdReadingGap);
    if (!link.ReadScalerIdInto(stored, scratch)) return std::nullopt;
    return ScalerTypeForReadings(first, scratch[0]);
}

std::optional<uint8_t> ModelDetection::Detect() {
    const std::optional<uint8_t> listed = hooks_.lockedModel ? hooks_.lockedModel() : std::nullopt;
    if (listed) {
        LinkBehind(bus_).SetScalerType(*listed);
    } else {
        const std::optional<DetectedModel> identified = IdentifyScaler(bus_);
        if (!identified) return std::nullopt;
        const DetectedModel& detected = *identified;
        LinkBehind(bus_).SetScalerType(detected.scalerType);
        if (hooks_.selectModel) hooks_.selectModel(detected.scalerType);
        // Disagreeing readings are shown but skip AutoLock, so they never count towards the lock.
        if (!detected.agreed) {
            if (hooks_.showCrystal) hooks_.showCrystal(detected.scalerType);
            return detected.scalerType;
        }
    }
    const uint8_t scalerType = LinkBehind(bus_).ScalerType();
    AutoLock(scalerType);
    if (hooks_.showCrystal) hooks_.showCrystal(scalerType);
    return scalerType;
}

void ModelDetection::AutoLock(uint8_t scalerType) {
    int32_t& remembered = TypeLock[0];
    int32_t& count = TypeLock[1];
    auto lock = [&] {
        // The window's lock may detect again, from the list.
        if (hooks_.lockModel) hooks_.lockModel();
        count = 0;
    };
    // With detections A, B, A: the first A remembers A with count 1, B changes nothing, and the
    // second A reaches 2, locks and zeroes the count.
    if (count == 0) {
        remembered = scalerType;
        count = 1;
    } else if (count == 1 || count == 2) {
        if (scalerType == remembered && ++count == 2) lock();
    } else if (count >= 3) {
        lock();
    }
}

}  // namespace vex
