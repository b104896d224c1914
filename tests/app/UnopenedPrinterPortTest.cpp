// vexbench started on this machine's hardware where the printer-port device
// is missing or not the user's: the program starts, and the first action
// that needs the port says in a box which device, why and what to do, once
// in the run; the action itself still fails as on a dead bus.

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
#include "tests/support/Unprivileged.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

namespace {

namespace fs = std::filesystem;

// The program as main() builds it on the hardware OpenHardwareBoard found
// with the system folder given: its printer port, or none and why.
struct HardwareProgram {
    HardwareProgram(const fs::path& systemFolder, platform::PortIo& port, const std::string& portUnopened)
        : app(vex::VexServices{clock, pacer, dialogs, systemFolder, systemFolder, port, noBridge,
                               platform::SerialDeviceForCom,
                               [](const fs::path&, const std::vector<std::string>&, std::string*) { return false; },
                               std::nullopt, portUnopened}) {}

    platform::ManualClock clock;
    vex::Pacer pacer{0};
    testing_support::TestDialogs dialogs;
    platform::NullUsbBridgeLibrary noBridge;
    vex::VexBench app;
};

// Why OpenHardwareBoard found no printer port with `device` named, opened
// as another user than root when the device is root's alone (a forked child
// opens it, and paints no window: Qt's painting threads are not in it).
std::string PortUnopened(const fs::path& systemFolder, const fs::path& device, bool asAnotherUser) {
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", systemFolder.string());
    const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", device.string());
    const auto open = [] { return vex::OpenHardwareBoard().portUnopened; };
    return asAnotherUser ? testing_support::RunUnprivileged(open) : open();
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

TEST(UnopenedPrinterPort, TheFirstActionOnThePortNamesTheDeviceTheReasonAndTheRemedyOnce) {
    struct Case {
        const char* name;
        bool rootsAlone;  // the device is there, and root's alone; else it is missing
        const char* reason;
    };
    const Case cases[] = {{"missing", false, "No such file or directory"}, {"not permitted", true, "Permission denied"}};
    for (const int link : {0, 2}) {  // IIC, DDCCI
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (link == 0 ? " on IIC" : " on DDCCI"));
            testing_support::TempFolder folder;
            const fs::path system = folder / "system";
            fs::create_directories(system);
            fs::permissions(system, fs::perms::all);
            const fs::path device = folder / "parport0";
            if (c.rootsAlone) {
                std::ofstream(device) << "";
                fs::permissions(device, fs::perms::owner_read | fs::perms::owner_write);
            }
            const std::string unopened = PortUnopened(system, device, c.rootsAlone);
            const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", system.string());
            platform::NullPortIo noPort;
            HardwareProgram p(system, noPort, unopened);
            const std::string seen = ReadTwiceOnLink(p, link);
            const std::string box = "Cannot open parallel port " + device.string() + ": " + c.reason +
                                    "\n\nNothing on the printer port answers until it opens. Load the ppdev module "
                                    "(drvprep does it, or \"sudo modprobe ppdev\"), add your user to the group of "
                                    "the device (usually lp) and log in again, and name a device other than "
                                    "/dev/parport0 as [Parallel] Device in " +
                                    (system / "hardware.ini").string() + ".";
            EXPECT_EQ(seen, "read 1: [Printer Port] " + box + " | status \"  Read failed\"\n" +
                                "read 2: status \"  Read failed\"\n");
        }
    }
}

// A bench that works over the USB bridge alone is not told of a printer
// port it never uses.
TEST(UnopenedPrinterPort, ABenchThatNeverUsesThePortIsNotTold) {
    testing_support::TempFolder folder;
    const std::string unopened = PortUnopened(folder.path(), folder / "parport0", false);
    ASSERT_FALSE(unopened.empty());
    platform::NullPortIo noPort;
    HardwareProgram p(folder.path(), noPort, unopened);
    p.app.CreateWindows();
    p.app.fConfigForm->Show();
    p.dialogs.AnswerModal(ui::mrOk);  // "No USB Device"
    p.app.fConfigForm->rgCom->SetItemIndex(3);
    p.app.fConfigForm->ButtonConfigurationClick();
    p.app.fMainForm->controlRegister->bbRead->Click();
    ASSERT_FALSE(p.dialogs.Calls().empty());
    for (const ui::DialogCall& call : p.dialogs.Calls()) EXPECT_NE(call.caption, "Printer Port") << call.text;
}

}  // namespace
