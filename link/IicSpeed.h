#pragma once
// The "IIC Speed" track bar's positions and the edge delay of the
// printer-port I2C master that each gives.

#include <cstdint>

namespace vex {

// The factor for positions 0 to 10; positions outside give the default's (2).
uint32_t IicDelayFactorForPosition(int position);

}  // namespace vex
