#pragma once
// The simulated scaler of a bench model, from the model's row.

#include "board/Scaler.h"
#include "link/ScalerModels.h"

namespace testing_support {

// ScalerTypes of bench models the tests name.
inline constexpr int kModel6610A = 0;
inline constexpr int kModel6650K = 4;
inline constexpr int kModel6670W = 6;
inline constexpr int kModel6695HF = 9;

inline board::ScalerModel SimScalerOf(int scalerType) {
    const vex::ScalerModelRow* row = vex::ScalerModelRowOf(scalerType);
    if (row == nullptr) return {};
    return board::ScalerModelOf(row->chipId, row->pageCount, row->pageSelectRegister);
}

}  // namespace testing_support
