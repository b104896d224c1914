#pragma once
// ddcprobe's devices on the simulated board: the PLQ830/PLQ840 debug port
// at 0x74, and at 0xA0 the one device the chosen window talks to: the
// KSX7310's debug commands for "Debug KSX7310", the MCU's EDID memory
// (holding the sample EDID) for the EDID writer, else the board's EDID
// EEPROM, whose write cycle then takes 5 ms on the clock. The supply switch
// of the EDID writer's monitor stands in for serial port 1 while it lives.

#include "board/EdidMcuMemory.h"
#include "board/Ksx7310DebugModel.h"
#include "board/PlqDebugPort.h"
#include "board/SupplySwitch.h"
#include "probe/ProbeProgram.h"

namespace board {
class SimBoard;
}
namespace platform {
class Clock;
}

namespace probe {

struct DebugItemTables;

class SimulatedProbeBoard {
public:
    SimulatedProbeBoard(board::SimBoard& board, platform::Clock& clock);
    ~SimulatedProbeBoard();
    SimulatedProbeBoard(const SimulatedProbeBoard&) = delete;
    SimulatedProbeBoard& operator=(const SimulatedProbeBoard&) = delete;

    // Before the working window opens: each PLQ item's read target reads the
    // registers of its write target, and 0xA0 gets the window's device.
    void AttachFor(WorkingWindowKind kind, const DebugItemTables& items);

    board::Ksx7310DebugModel ksxMcu;
    board::PlqDebugPort plqMcu;
    board::EdidMcuMemory edidMemory;
    board::SupplySwitch supply;

private:
    board::SimBoard& board_;
};

}  // namespace probe
