#pragma once
// The MCU's debug-message firmware as the monitor talks to it: a one-byte
// command written to the debug slave's address (START, no STOP), and its
// one-byte answer read at sub-address 0. Safe from the monitor's worker
// thread: a command and the read of its answer hold the bus as one
// exchange.

#include <cstdint>
#include <optional>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

// The command, then (read) after pauseMs its answer; 0 without read.
// Nothing when the link reports the command or the answer's read as failed:
// the bus then gave no byte of the firmware's.
std::optional<uint8_t> DebugCommandExchange(BoardBus bus, platform::Clock& clock, uint8_t command, bool read,
                                            uint32_t pauseMs);
// Ends the last command when no exchange follows it at once (the go-on of
// "Run F/W" with the monitor stopped): its write gets its STOP and the
// printer port is let go.
void EndDebugCommand(BoardBus bus);
// The answer byte as the slave holds it now, without a command; nothing
// when the read failed.
std::optional<uint8_t> ReadDebugAnswer(BoardBus bus);

}  // namespace vex
