/*
 * Reads BENCHDESK_BOARD on each call; only the exact, case-sensitive value "sim" selects the
 * simulated board.
 */
#include "platform/BoardSelection.h"

#include <cstdlib>
#include <string_view>

namespace platform {

bool SimulatedBoardSelected() {
    const char* board = std::getenv("BENCHDESK_BOARD");
    return board != nullptr && std::string_view(board) == "sim";
}

}  // namespace platform
