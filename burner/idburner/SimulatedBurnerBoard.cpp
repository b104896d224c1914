/*
 * Prepares the simulated board for the burner: the printer port gets the adapter's pin wiring, and
 * the EDID EEPROM gets the sample EDID plus a write cycle timed on the given clock.
 */
#include "burner/idburner/SimulatedBurnerBoard.h"

#include "board/SampleEdid.h"
#include "board/SimBoard.h"

namespace idburner {

board::PinProfile BurnerWiring() { return board::PinProfile{0x80, false, 0x08, true, 0x80, true, 0x08, true}; }

void WireForBurner(board::SimBoard& board, platform::Clock& clock) {
    board.printerPort.SetPinProfile(BurnerWiring());
    // The sample EDID goes in before any burn, so a read before the first burn returns it.
    board::PutSampleEdid(board.edidEeprom);
    board.edidEeprom.SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
}

}  // namespace idburner
