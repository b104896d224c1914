#pragma once
// A BoardLink wired to the whole simulated board: the printer port, the MCU
// on a pseudo-terminal (COM1) and the USB bridge. Delay loops do not spin
// (the pacer still counts what was asked), and time is a manual clock.

#include <string>
#include <vector>

#include "board/SimBoard.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/SimModels.h"

namespace testing_support {

struct LinkFixture {
    explicit LinkFixture(const board::ScalerModel& model = {})
        : board(model),
          usbBridge(board.usbBridge),
          serialPeer(board.serialPeer),
          link(host, clock, pacer, board.printerPort, usbBridge, [this](int com) {
              return com == 1 ? serialPeer.DevicePath() : std::string("/nonexistent/ttyS") + std::to_string(com - 1);
          }) {}

    std::vector<std::string> Transactions() const { return board.pcBus.Transactions(); }

    board::SimBoard board;
    board::UsbBridgeSim& usbBridge;
    board::McuSerialPeer& serialPeer;
    RecordingLinkHost host;
    platform::ManualClock clock;
    vex::Pacer pacer{0};
    vex::BoardLink link;
};

}  // namespace testing_support
