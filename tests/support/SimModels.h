#pragma once
// The simulated scaler of a bench model, from the model's row.

#include "board/Scaler.h"
#include "link/ScalerModels.h"

namespace testing_support {

inline board::ScalerModel SimScalerOf(int scalerType) {
    const vex::ScalerModelRow* row = vex::ScalerModelRowOf(scalerType);
    if (row == nullptr) return {};
    return board::ScalerModelOf(row->chipId, row->pageCount, row->pageSelectRegister);
}

}  // namespace testing_support
