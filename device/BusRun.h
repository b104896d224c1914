#pragma once
// The printer port's claim (BoardLink) as the windows and the device layer
// shape it beyond one hold of the bus lock.

#include <memory>

#include "device/BoardBus.h"

namespace vex {

// A run whose window repaints between its bus steps (an ISP run, the
// read-all dump, a long loop), kept as one bus operation: the printer
// port's claim that its first step makes lasts until the run ends, so no
// other program's byte comes between its steps; a USB bridge another
// program holds refuses the rest of the run at its first step. Claims
// nothing itself.
class BusRun {
public:
    explicit BusRun(BoardBus bus);
    ~BusRun();
    BusRun(const BusRun&) = delete;
    BusRun& operator=(const BusRun&) = delete;

private:
    BoardBus bus_;
};

// Printer-port steps the link in use does not need (BoardLink::
// PortStepsAside): over RS-232, a port that did not open or that another
// program holds is not told for them. Holds the bus for its life, so it
// spans no repaint.
class PortStepsAside {
public:
    explicit PortStepsAside(BoardBus bus);
    ~PortStepsAside();
    PortStepsAside(const PortStepsAside&) = delete;
    PortStepsAside& operator=(const PortStepsAside&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace vex
