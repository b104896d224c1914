#pragma once
// The board MCU halted and run again. `link` is the link the user chose in
// the connection window (BoardAccess::LinkChoice), which may differ from
// the stored one until the connection is made; without it the stored link.
// A halt or run is false when the link reports its command as not delivered.

#include <cstdint>

#include "device/BoardBus.h"
#include "link/LinkChoice.h"

namespace platform {
class Clock;
}

namespace vex {

bool HaltMcu(BoardBus bus, LinkKind link);
bool HaltMcu(BoardBus bus);
bool RunMcu(BoardBus bus, LinkKind link);
// The halt, then the link check unless a passed one still holds; false when
// the link does not answer. Over RS-232 the check reads the printer-port
// way: steps aside (BoardLink::PortStepsAside), for the windows that halt
// and check before steps of their own.
bool HaltMcuAndCheck(BoardBus bus, LinkKind link);
bool HaltMcuAndCheck(BoardBus bus);
// The halt as the stored link sends it for a page change: the halt frame
// over RS-232, the debug slave's halt command on the other links.
void HaltMcuForPageChange(BoardBus bus);
// Two halts gapMs apart, for a device that must be reached with the MCU off
// its bus.
void HaltMcuTwice(BoardBus bus, platform::Clock& clock, LinkKind link, uint32_t gapMs);

}  // namespace vex
