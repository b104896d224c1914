#pragma once
// The simulated board as the burner reaches it: the board's printer port
// wired as the burner's adapter (SDA out data bit 7 pulling low while set,
// SCL out control bit 3 low while clear, SDA in status bit 7 set while low,
// SCL in status bit 3 set while high), and the board's EDID EEPROM at 0xA0
// holding the sample EDID, in a write cycle of 5 ms on the clock after each
// stored page.

namespace board {
class SimBoard;
struct PinProfile;
}  // namespace board

namespace platform {
class Clock;
}

namespace idburner {

board::PinProfile BurnerWiring();

// Wires `board` for the burner; the clock times the EEPROM's write cycle.
void WireForBurner(board::SimBoard& board, platform::Clock& clock);

}  // namespace idburner
