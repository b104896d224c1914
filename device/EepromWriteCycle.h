#pragma once
// A part on the PC's bus that may be a serial EEPROM, waited out after a
// write: polled with its address over the printer port until it
// acknowledges again (platform/WriteCycleWait.h bounds it). Over the bridge
// no acknowledge comes back; the bridge polls by itself.

#include <cstdint>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

// False when the part did not answer within the bound.
bool WaitOutWriteCycle(BoardBus bus, platform::Clock& clock, uint8_t device);

}  // namespace vex
