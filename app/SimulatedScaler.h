#pragma once
// The blocks behind the simulated scaler of a bench model: its timing blocks
// and its access ports as the model's access-port table lists them, with
// the banked and gated ports its model row names. The program's
// simulated board and the tests' boards both attach them from here.

#include <cstdint>
#include <memory>
#include <vector>

#include "board/AccessPorts.h"
#include "board/Scaler.h"
#include "board/ScalerTiming.h"

namespace vex {

// The access ports of the model's scaler, but for the timing controller's
// (0x8B) and the display-timing port (0x2A), which ScalerTiming keeps.
std::vector<board::AccessPortLayout> SimulatedAccessPorts(uint8_t scalerType);

struct SimulatedScalerBlocks {
    std::unique_ptr<board::ScalerTiming> timing;
    std::unique_ptr<board::ScalerPorts> ports;
};

// Attaches the timing blocks and the access ports to scaler, gives the
// timing ports recognisable contents, and closes the gated port (bit 0 of
// its gate register) on the models that have one.
SimulatedScalerBlocks AttachSimulatedScalerBlocks(board::Scaler& scaler, uint8_t scalerType);

}  // namespace vex
