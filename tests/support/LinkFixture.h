#pragma once
// A BoardLink wired to the whole simulated board: the printer port, the MCU
// on a pseudo-terminal (COM1) and the USB bridge. Delay loops do not spin.

#include <memory>
#include <string>

#include "board/McuSerialPeer.h"
#include "board/SimBoard.h"
#include "board/UsbBridgeSim.h"
#include "link/Delay.h"
#include "link/Ksxscaler.h"
#include "platform/Clock.h"
#include "tests/support/RecordingLinkHost.h"

namespace testing_support {

struct LinkFixture {
    explicit LinkFixture(const board::ScalerModel& model = {})
        : board(model),
          usbBridge(board.usbBridge),
          serialPeer(board.serialPeer),
          link(host, clock, board.printerPort, usbBridge, [this](int com) {
              return com == 1 ? serialPeer.DevicePath() : std::string("/nonexistent/ttyS") + std::to_string(com - 1);
          }) {
        vex::SetSpinPercentForTests(0);
    }

    std::vector<std::string> Transactions() const { return board.pcBus.Transactions(); }

    board::SimBoard board;
    board::UsbBridgeSim& usbBridge;
    board::McuSerialPeer& serialPeer;
    RecordingLinkHost host;
    platform::ManualClock clock;
    vex::BoardLink link;
};

}  // namespace testing_support
