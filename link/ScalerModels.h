#pragma once
// The scaler models the bench knows, by ScalerType (the model list's index).

#include <cstdint>

namespace vex {

constexpr uint8_t kNoScalerType = 255;
constexpr uint8_t kFallbackScalerType = 9;  // "6695HF": unknown ids and failed detections

// The row of the per-model metadata tables for a ScalerType (10 for none).
int32_t ModelSlotFor(uint8_t scalerType);

// The model that an identification value (scaler register 0x00) names. The
// upper nibble decides; with an upper nibble of 0, 0x03 names 6695HF and
// every other value 6690F. Unlisted values give the fallback model.
uint8_t ScalerTypeForId(uint8_t id);

// The page-select register of a model, or 0 when it has a single page.
uint8_t PageSelectRegisterFor(uint8_t scalerType);

}  // namespace vex
