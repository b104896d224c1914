#pragma once
// Which scaler sits on the board, as its identification register says.

#include "link/BoardLink.h"
#include "link/ScalerModels.h"

namespace vex {

// Halts the MCU over the current link and reads register 0x00 twice, 50
// delay units apart (a second reading that fails on the printer port repeats
// the first); the model the two readings name.
DetectedModel IdentifyScaler(BoardLink& link);

}  // namespace vex
