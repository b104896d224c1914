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

    // Transactions of the PC's bus, one string each ("S @6A+ 41+ 05+ P").
    std::vector<std::string> Transactions() const {
        std::vector<std::string> out;
        std::string current;
        for (const auto& token : board.pcBus.Log()) {
            if (!current.empty()) current += ' ';
            current += token;
            if (token == "P") {
                out.push_back(current);
                current.clear();
            }
        }
        if (!current.empty()) out.push_back(current);
        return out;
    }

    board::SimBoard board;
    board::UsbBridgeSim& usbBridge;
    board::McuSerialPeer& serialPeer;
    RecordingLinkHost host;
    platform::ManualClock clock;
    vex::BoardLink link;
};

}  // namespace testing_support
