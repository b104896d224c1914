#pragma once
// What the program's links talk to: the real hardware of this machine
// (printer port, serial ports, USB bridge, as hardware.ini names them), or,
// with BENCHDESK_BOARD=sim, the simulated board for every link.

#include <memory>
#include <string>
#include <vector>

#include "app/SimulatedScaler.h"
#include "link/BoardLink.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/UsbBridge.h"

namespace board {
class OdMemory;
class SdramInterface;
class SimBoard;
}

namespace vex {

struct BoardConnections {
    BoardConnections();
    BoardConnections(BoardConnections&&) noexcept;
    ~BoardConnections();

    std::unique_ptr<board::SimBoard> simulated;
    // The simulated scaler's timing controller, ports and sync processor,
    // and its access ports.
    SimulatedScalerBlocks simulatedBlocks;
    // The simulated scaler's SDRAM interface, for the phase search.
    std::unique_ptr<board::SdramInterface> simulatedSdram;
    // The simulated scaler's overdrive memory, for the OD tab.
    std::unique_ptr<board::OdMemory> simulatedOd;
    std::unique_ptr<platform::PortIo> ownPort;
    std::unique_ptr<platform::UsbBridgeLibrary> ownUsb;
    platform::PortIo* port = nullptr;
    platform::UsbBridgeLibrary* usb = nullptr;
    DeviceForCom deviceForCom;
    // What could not be opened, one line each, for standard error; the
    // program still starts, with that link answering nothing.
    std::vector<std::string> problems;
    // The printer port's of them ("" when it opened), which the program also
    // tells in a box at the port's first use.
    std::string portUnopened;
};

// The real hardware: the printer port at 0x378 through the device the
// settings name (nothing answers when it cannot be opened), the serial
// devices of the COM numbers, and the bridge of [USB] Bridge.
BoardConnections OpenHardwareBoard();

// The simulated board with the scaler that "Configuration" starts on, its
// printer port claimed between the programs on the simulated board; its
// EEPROMs on the PC's bus store each write in a write cycle timed on the
// program's clock, as real parts do, and its bridge's acknowledge polling
// takes its time on that clock.
BoardConnections OpenSimulatedBoard(platform::Clock& clock);

}  // namespace vex
