#pragma once
// Which board the programs talk to: the real hardware unless
// BENCHDESK_BOARD=sim puts every link on the simulated board.

namespace platform {

bool SimulatedBoardSelected();

}  // namespace platform
