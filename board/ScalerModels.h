#pragma once
// Simulated scalers of every model the bench knows, by model index (the
// bench's ScalerType: 0 "6610A" .. 10 "6650KR"): the identification value,
// the number of register pages, the page-select register and the registers
// that change with the page.

#include "board/Scaler.h"

namespace board {

constexpr int kModelPresetCount = 11;

// The scaler of model scalerType; outside 0..10 the default one-page scaler.
// Models 5 ("6660F") and 10 ("6650KR") carry identification values that no
// detection maps to them; the bench knows them only from its model list.
ScalerModel ModelPreset(int scalerType);

}  // namespace board
