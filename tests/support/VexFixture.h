#pragma once
// A vexbench program object on the simulated board, for headless window
// tests: scripted dialogs, a manual clock, a pacer that does not spin, a
// private system folder, a program folder holding the help reader (as the
// install puts it beside vexbench), and a recorder in place of starting
// other programs.
// Seed the registry through `app.registry` before Start() to test the
// start-up restore.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "app/SimulatedScaler.h"
#include "app/VexBench.h"
#include "board/SimBoard.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/UsbBridge.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/SimModels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"

namespace testing_support {

// The box of a serial port that does not open, as the fixture's COM ports
// other than COM1 give it.
inline std::string SerialPortNotOpenedBox() {
    return "開啟通訊埠錯誤!!\n\n" +
           platform::SerialPortProblem("Cannot open serial port /nonexistent/ttyS9: No such file or directory",
                                       platform::SerialOpenFailure::kOther);
}

struct StartedProgram {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// What a program reaches the board's printer port through, made on the
// board's wiring (the ppdev port on a model of the kernel's, for one).
using PortOnWiring = std::function<std::shared_ptr<platform::PortIo>(platform::PortIo& wiring)>;

struct VexFixture {
    // The board carries a scaler of the bench's model scalerType (the
    // default reads 0x25 on a single page). realDialogs, when given, shows
    // the program's dialogs in place of the scripted ones. hotKeyDisplay, when
    // given, is the X display the ISP hot key is grabbed on. usbLibrary,
    // when given, is what the program reaches its USB bridge through in
    // place of the board's bridge. portOnWiring, when given, makes what the
    // program reaches the printer port through in place of the wiring.
    explicit VexFixture(int scalerType = 1, ui::Dialogs* realDialogs = nullptr,
                        std::optional<std::string> hotKeyDisplay = std::nullopt,
                        platform::UsbBridgeLibrary* usbLibrary = nullptr, const PortOnWiring& portOnWiring = {})
        : scalerType(scalerType),
          board(SimScalerOf(scalerType)),
          port(portOnWiring ? portOnWiring(board.printerPort) : nullptr),
          app(vex::VexServices{
              clock, pacer, realDialogs != nullptr ? *realDialogs : static_cast<ui::Dialogs&>(dialogs),
              systemFolder / "system", systemFolder / "program",
              port != nullptr ? *port : static_cast<platform::PortIo&>(board.printerPort),
              usbLibrary != nullptr ? *usbLibrary : static_cast<platform::UsbBridgeLibrary&>(board.usbBridge),
              [this](int com) { return com == 1 ? board.serialPeer.DevicePath() : "/nonexistent/ttyS9"; },
              [this](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     std::string* error) {
                  started.push_back({program, arguments});
                  if (!startSucceeds && error) *error = "Cannot start " + program.string() + ": test refusal";
                  return startSucceeds;
              },
              std::move(hotKeyDisplay)}) {
        std::filesystem::create_directories(systemFolder / "system");
        std::filesystem::create_directories(systemFolder / "program");
        PlaceHelpReaderIn(systemFolder / "program");
    }

    // Creates the windows; the connection window's show restores the settings.
    void Start() {
        app.CreateWindows();
        app.fConfigForm->Show();
    }

    // Attaches the model's timing blocks and access ports to the scaler, as
    // the program's simulated board carries them.
    vex::SimulatedScalerBlocks& AttachScalerBlocks() {
        const auto lock = board.Lock();
        scalerBlocks = vex::AttachSimulatedScalerBlocks(board.scaler, static_cast<uint8_t>(scalerType));
        return scalerBlocks;
    }

    uint32_t Stored(const std::string& name) { return app.settings.Load(name); }
    void Seed(const std::string& name, uint32_t value) { app.settings.Store(name, value); }

    int scalerType;
    // The settings window shows the help file's path in it.
    TempFolder systemFolder{"benchdesk-vexbench"};
    // Before the board: board models a test gives the clock (timed write
    // cycles, an MCU's own writes, the serial peer's thread) use it until the
    // board is gone.
    platform::ManualClock clock;
    board::SimBoard board;
    std::shared_ptr<platform::PortIo> port;  // none: the wiring
    vex::Pacer pacer{0};
    TestDialogs dialogs;
    std::vector<StartedProgram> started;
    bool startSucceeds = true;
    vex::VexBench app;
    vex::SimulatedScalerBlocks scalerBlocks;  // none until AttachScalerBlocks
};

}  // namespace testing_support
