#include "device/McuHalt.h"

#include "device/BoardBusLink.h"
#include "platform/Clock.h"

namespace vex {

void HaltMcu(BoardBus bus, LinkKind link) { LinkOf(bus).McuStop(link); }

void HaltMcu(BoardBus bus) { LinkOf(bus).McuStop(); }

void RunMcu(BoardBus bus, LinkKind link) { LinkOf(bus).McuRun(link); }

bool HaltMcuAndCheck(BoardBus bus, LinkKind link) { return LinkOf(bus).McuStopAndCheck(link); }

bool HaltMcuAndCheck(BoardBus bus) { return LinkOf(bus).McuStopAndCheck(); }

void HaltMcuForPageChange(BoardBus bus) { LinkOf(bus).McuStopOnLink(); }

void HaltMcuTwice(BoardBus bus, platform::Clock& clock, LinkKind link, uint32_t gapMs) {
    LinkOf(bus).McuStop(link);
    clock.Sleep(gapMs);
    LinkOf(bus).McuStop(link);
}

}  // namespace vex
