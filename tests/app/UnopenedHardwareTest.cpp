// vexbench started on this machine's hardware where the printer-port device
// is missing or not the user's, or no USB bridge is named: the program
// starts, and the first action that needs the port says in a box which
// device, why and what to do, once in the run; the bridge's notice says why
// there is no bridge. The action itself still fails as on a dead bus.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/BoardConnections.h"
#include "app/ConnectionWindow.h"
#include "app/VexBench.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/HardwareSettings.h"
#include "platform/NullDevices.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnopenableDevices.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

namespace {

namespace fs = std::filesystem;

// The program as main() builds it on the hardware OpenHardwareBoard found.
struct HardwareProgram {
    HardwareProgram(const fs::path& systemFolder, vex::BoardConnections& board)
        : app(vex::VexServices{clock, pacer, dialogs, systemFolder, systemFolder, *board.port, *board.usb,
                               board.deviceForCom,
                               [](const fs::path&, const std::vector<std::string>&, std::string*) { return false; },
                               std::nullopt, board.portUnopened}) {}

    platform::ManualClock clock;
    vex::Pacer pacer{0};
    testing_support::TestDialogs dialogs;
    vex::VexBench app;
};

// What OpenHardwareBoard finds with the printer-port device given; with a
// case, the device made as it says and what the user could not open of it
// (as another user for a device root's alone) standing for the port.
vex::BoardConnections MachineBoard(const fs::path& device, const testing_support::UnopenableDevice* unopenable) {
    const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", device.string());
    if (unopenable == nullptr) return vex::OpenHardwareBoard();
    const std::string unopened =
        testing_support::OpenAsTheUser(*unopenable, device, [] { return vex::OpenHardwareBoard().portUnopened; });
    vex::BoardConnections board = vex::OpenHardwareBoard();
    // The device the user could not open is no port for the program.
    board.portUnopened = unopened;
    board.ownPort = std::make_unique<platform::NullPortIo>();
    board.port = board.ownPort.get();
    return board;
}

// Starts the program on the link, reads the Control Register page twice and
// tells what the user saw: the boxes (caption and text) and the page's
// status after each read.
std::string ReadTwiceOnLink(HardwareProgram& p, int link) {
    p.app.CreateWindows();
    p.app.fConfigForm->Show();
    std::string seen;
    for (const ui::DialogCall& call : p.dialogs.Calls()) seen += "at start: " + call.text + "\n";
    p.app.fConfigForm->rgCom->SetItemIndex(link);
    p.app.fConfigForm->ButtonConfigurationClick();
    for (int read = 1; read <= 2; ++read) {
        p.dialogs.ClearCalls();
        p.app.fMainForm->controlRegister->bbRead->Click();
        seen += "read " + std::to_string(read) + ":";
        for (const ui::DialogCall& call : p.dialogs.Calls()) seen += " [" + call.caption + "] " + call.text + " |";
        seen += " status \"" + p.app.fMainForm->controlRegister->lbStatus->Caption() + "\"\n";
    }
    return seen;
}

TEST(UnopenedHardware, TheFirstActionOnThePortNamesTheDeviceTheReasonAndTheRemedyOnce) {
    for (const int link : {0, 2}) {  // IIC, DDCCI
        for (const testing_support::UnopenableDevice& c : testing_support::kUnopenableDevices) {
            SCOPED_TRACE(std::string(c.name) + (link == 0 ? " on IIC" : " on DDCCI"));
            testing_support::TempFolder folder;
            const fs::path system = folder / "system";
            fs::create_directories(system);
            fs::permissions(system, fs::perms::all);
            const fs::path device = folder / "parport0";
            const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", system.string());
            vex::BoardConnections board = MachineBoard(device, &c);
            HardwareProgram p(system, board);
            const std::string seen = ReadTwiceOnLink(p, link);
            const std::string box = "Cannot open parallel port " + device.string() + ": " + c.reason +
                                    "\n\nNothing on the printer port answers until the program is started again "
                                    "with the port open. Load the ppdev module (drvprep does it, or \"sudo modprobe "
                                    "ppdev\"); add your user to the group of the device (usually lp) and log in "
                                    "again; if the port is not /dev/parport0, name its device as [Parallel] Device "
                                    "in " +
                                    (system / "hardware.ini").string() + ".";
            EXPECT_EQ(seen, "read 1: [Printer Port] " + box + " | status \"  Read failed\"\n" +
                                "read 2: status \"  Read failed\"\n");
        }
    }
}

// A bench on the USB bridge alone is not told of a printer port it never
// uses; the bridge's notice says why there is no bridge: hardware.ini names
// none, or names it in another form.
TEST(UnopenedHardware, ABenchOnTheBridgeIsToldWhyThereIsNoBridgeAndNothingOfThePort) {
    struct Case {
        const char* name;
        const char* hardwareIni;  // none: no file
        const char* why;          // after the file's path
    };
    const Case cases[] = {
        {"no hardware.ini", nullptr, " names no USB bridge"},
        {"a bridge in another form", "[USB]\r\nBridge=04b4-8613\r\n",
         ": the USB bridge \"04b4-8613\" is not a vendor and product id VVVV:PPPP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        const fs::path ini = folder / "hardware.ini";
        if (c.hardwareIni != nullptr) std::ofstream(ini) << c.hardwareIni;
        const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
        vex::BoardConnections board = MachineBoard(folder / "parport0", nullptr);
        ASSERT_FALSE(board.portUnopened.empty());
        HardwareProgram p(folder.path(), board);
        p.app.CreateWindows();
        p.app.fConfigForm->Show();
        p.dialogs.AnswerModal(ui::mrOk);  // "No USB Device"
        p.app.fConfigForm->rgCom->SetItemIndex(3);
        p.app.fConfigForm->ButtonConfigurationClick();
        p.dialogs.ClearCalls();
        p.app.fMainForm->controlRegister->bbRead->Click();
        EXPECT_EQ(p.dialogs.Messages(), std::vector<std::string>{"Sorry,The device has not installed yet\n\n" +
                                                                 platform::UsbBridgeProblem(ini.string() + c.why)});
        EXPECT_EQ(p.app.fMainForm->controlRegister->lbStatus->Caption(), "  Read failed");
    }
}

}  // namespace
