#include "device/McuHalt.h"

#include "device/BoardBusLink.h"
#include "platform/Clock.h"

namespace vex {

bool HaltMcu(BoardBus bus, LinkKind link) { return LinkBehind(bus).McuStop(link); }

bool HaltMcu(BoardBus bus) { return LinkBehind(bus).McuStop(); }

bool RunMcu(BoardBus bus, LinkKind link) { return LinkBehind(bus).McuRun(link); }

// The windows halt and check before their own steps and act on none of its
// results: over RS-232 the check's reads go the printer-port way, steps
// aside of an action whose own steps go by frames (an action whose steps
// need the port is told at them).
bool HaltMcuAndCheck(BoardBus bus, LinkKind link) {
    const BoardLink::PortStepsAside aside(LinkBehind(bus));
    return LinkBehind(bus).McuStopAndCheck(link);
}

bool HaltMcuAndCheck(BoardBus bus) {
    const BoardLink::PortStepsAside aside(LinkBehind(bus));
    return LinkBehind(bus).McuStopAndCheck();
}

void HaltMcuForPageChange(BoardBus bus) { LinkBehind(bus).McuStopOnLink(); }

void HaltMcuTwice(BoardBus bus, platform::Clock& clock, LinkKind link, uint32_t gapMs) {
    LinkBehind(bus).McuStop(link);
    clock.Sleep(gapMs);
    LinkBehind(bus).McuStop(link);
}

}  // namespace vex
