/*
 * Starts a bank run: link check cleared, host prepared, windows repainted.
 */
#include "isp/protocol/IspBoard.h"

#include "link/BoardLink.h"

namespace vex {

void StartIspRun(const IspBoard& board) {
    board.link.ClearLinkCheck();
    board.host.PrepareForIspRun();
    board.host.RepaintDuringIspRun();
}

}  // namespace vex
