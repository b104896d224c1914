#pragma once
// Checks from the bus log and the bridge log that no two PC threads met in
// one exchange. The logs are cut into exchanges: START to STOP on the bus;
// a write left open (no STOP) that the same thread follows at once with a
// repeated START belongs to one exchange with what follows, while an open
// write that another thread follows ends at its last byte (a START sent
// while the slave still holds SDA low after its acknowledge does not show,
// so that thread's bytes may follow without one). On the bridge, a
// request block that expects a reply forms one exchange with the replies
// read after it; a write block is an exchange of its own.

#include <string>
#include <vector>

#include "board/I2cBus.h"
#include "board/UsbBridgeSim.h"

namespace board {

// Empty when every exchange belongs to one thread; else a description of
// the first one where two threads meet.
std::string CheckBusInterleaving(const std::vector<I2cBus::Event>& log);
std::string CheckBridgeInterleaving(const std::vector<UsbBridgeSim::Exchange>& log);

}  // namespace board
