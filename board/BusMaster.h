#pragma once
// The transaction-level I2C master sequences of the board's own masters (the
// MCU on its bus, the USB bridge on the PC's bus). They stop a transfer at
// the first byte not acknowledged, as those masters do.

#include <cstdint>
#include <vector>

#include "board/I2cBus.h"

namespace platform {
class Clock;
}

namespace board {

// attempts: how often an address byte that is not acknowledged (a part in
// its write cycle) is tried, each try a START, the address and a STOP, as a
// master that polls for the acknowledge does it; 1 tries once.
// clock: where the tries take their time, as on a real bus (a part whose
// write cycle is timed on it ends it only while time passes); nullptr: no
// time at all.

// One try is an addressing at 100 kHz, about 0.1 ms: every this many
// refused tries let a millisecond pass on the clock.
inline constexpr int kTriesPerMs = 10;

// START, bytes[0] as the address byte, the other bytes as data, STOP. Nothing
// for an empty list.
void WriteBytes(I2cBus& bus, const std::vector<uint8_t>& bytes, int attempts = 1,
                platform::Clock* clock = nullptr);

// Random read: START, slave (write), sub, repeated START, slave (read),
// count bytes acknowledged but the last, STOP. out receives count bytes;
// those of a read that is not acknowledged are 0xFF (the idle line).
void RandomRead(I2cBus& bus, uint8_t slave, uint8_t sub, int count, uint8_t* out, int attempts = 1,
                platform::Clock* clock = nullptr);

}  // namespace board
