#pragma once
// Private to link/: the RS-232 link's operations. The MCU's halt and run are
// frames on the serial port; the debug slave's commands go the printer-port
// way, as they always have on this link (the windows that have a frame form
// send their frames themselves, BoardLink's frame operations).

#include "link/PortOps.h"
#include "link/Rs232Link.h"

namespace vex {

class SerialOps : public PortOps {
public:
    SerialOps(Rs232Link& serial, LptI2cMaster& master, LinkState& state, Pacer& pacer, platform::Clock& clock)
        : PortOps(master, state, pacer, clock), serial_(serial) {}

    bool McuHalt(bool halt) override { return halt ? serial_.ComMcuStop() : serial_.ComMcuRun(); }

private:
    Rs232Link& serial_;
};

}  // namespace vex
