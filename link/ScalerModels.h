#pragma once
// The scaler models the bench knows, by ScalerType (the model list's index).

#include <cstdint>

namespace vex {

constexpr uint8_t kNoScalerType = 255;

// The row of the per-model metadata tables for a ScalerType (10 for none).
int32_t ModelSlotFor(uint8_t scalerType);

}  // namespace vex
