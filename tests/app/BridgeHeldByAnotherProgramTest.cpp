// Two vexbench on one USB bridge, each through its own libusb backend on a
// libusb stand-in that makes their claims of the bridge exclude each other
// (LIBUSB_ERROR_BUSY for the second) and notes every reset; the first
// program's board is behind the bridge. The first holds the bridge from its
// start on the USB link until it lets it go.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "edid/EdidResultWindow.h"
#include "edid/EdidWindow.h"
#include "platform/HardwareSettings.h"
#include "platform/LibusbBridge.h"
#include "tests/support/LibusbStandIn.h"
#include "tests/support/VexFixture.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace {

using testing_support::VexFixture;

constexpr uint16_t kVendor = 0x04B4;
constexpr uint16_t kProduct = 0x8613;
constexpr int kFirst = 0;
constexpr int kSecond = 1;

std::unique_ptr<platform::UsbBridgeLibrary> BridgeLibraryOn(platform::LibusbCalls& usb) {
    return platform::OpenLibusbBridgeLibrary(kVendor, kProduct, nullptr, usb);
}

// Both programs stored on the USB link, not started yet.
struct TwoOnOneBridge {
    TwoOnOneBridge() {
        usb.Attach(first.board.usbBridge);
        first.Seed("Communication Type", 3);
        second.Seed("Communication Type", 3);
    }

    // What a Control Register Read of the second program showed: its boxes,
    // then the page's status.
    std::vector<std::string> SecondReads() {
        second.dialogs.ClearCalls();
        vex::ControlRegisterPage& page = *second.app.fMainForm->controlRegister;
        page.bbRead->Click();
        std::vector<std::string> seen = second.dialogs.Messages();
        seen.push_back(page.lbStatus->Caption());
        return seen;
    }

    testing_support::LibusbStandIn usb{kVendor, kProduct};
    std::unique_ptr<platform::UsbBridgeLibrary> firstUsb = BridgeLibraryOn(usb);
    std::unique_ptr<platform::UsbBridgeLibrary> secondUsb = BridgeLibraryOn(usb);
    VexFixture first{1, nullptr, std::nullopt, firstUsb.get()};
    VexFixture second{1, nullptr, std::nullopt, secondUsb.get()};
};

// The second program starts, reads and sees a device change while the
// first writes the EDID EEPROM through the bridge. It sends nothing to the
// bridge (no reset, no transfer), is told each time that the bridge is in
// use by another program, never that it is missing or not installed; the
// first program's write goes on to its end and reads back whole. Once the
// first lets the bridge go, the second's Read gets it.
TEST(BridgeHeldByAnotherProgram, TheSecondIsToldInUseAndSendsNothingAndTheFirstsEepromWriteFinishesWhole) {
    TwoOnOneBridge p;
    const std::string inUse = platform::UsbBridgeInUse("04b4:8613");
    const std::string readFailed = "  Read failed";

    p.first.Start();
    ASSERT_TRUE(p.first.app.link.BridgeOpen()) << "the rate at start opened the kept connection";

    p.second.Start();
    EXPECT_EQ(p.second.dialogs.Messages(), std::vector<std::string>{inUse}) << "the USB link's probe at start";
    for (const ui::DialogCall& call : p.second.dialogs.Calls())
        EXPECT_NE(call.kind, ui::DialogKind::ShowModal) << "no \"No USB Device\" hint";
    p.second.app.fConfigForm->ButtonConfigurationClick();

    vex::TfEDID& edid = *p.first.app.fEDID;
    p.first.app.fConfigForm->ButtonEDIDClick();
    for (int i = 0; i < 128; ++i) edid.EdidImage.Data[i] = static_cast<uint8_t>(0x11 * i + 3);
    edid.EdidImage.Give(0, 128);
    std::vector<std::vector<std::string>> secondSaw;
    p.usb.BeforeBulkTransfer(kFirst, 9, [&] {
        secondSaw.push_back(p.SecondReads());
        p.second.app.fConfigForm->OnDeviceChange(vex::TfConfigForm::kDeviceNodesChanged);
        p.second.app.fConfigForm->SendUsbRate(30);
        secondSaw.push_back(p.SecondReads());
    });
    edid.WriteEEClick();

    ASSERT_EQ(secondSaw.size(), 2u) << "the second acted in the middle of the write";
    for (const auto& seen : secondSaw) EXPECT_EQ(seen, (std::vector<std::string>{inUse, readFailed}));
    const testing_support::LibusbStandIn::Program second = p.usb.ProgramRecord(kSecond);
    EXPECT_EQ(second.resets, 0);
    EXPECT_EQ(second.bulkTransfers, 0);
    EXPECT_GT(second.claimsRefused, 0);
    EXPECT_EQ(p.usb.ProgramRecord(kFirst).resets, 0);

    EXPECT_EQ(p.first.app.Form1->Label1->Caption(), "Write EDID OK!");
    EXPECT_TRUE(std::equal(edid.EdidImage.Data.begin(), edid.EdidImage.Data.begin() + 128,
                           p.first.board.edidEeprom.Data().begin()));

    p.first.app.link.CloseBridge();
    EXPECT_EQ(p.SecondReads(), std::vector<std::string>{"  O.K."});
    EXPECT_EQ(p.usb.ProgramRecord(kSecond).resets, 0);
}

// The program's own bridge probe (a rate change, an ISP run's start and
// end) meets the claim of its kept connection: the bridge is found, never
// reset under that connection, and the rate goes through it.
TEST(BridgeHeldByAnotherProgram, TheProgramsOwnProbeNeverResetsTheBridgeItsConnectionHolds) {
    TwoOnOneBridge p;
    p.first.Start();
    ASSERT_TRUE(p.first.app.link.BridgeOpen());
    p.first.app.fConfigForm->SendUsbRate(30);
    EXPECT_EQ(p.usb.ProgramRecord(kFirst).resets, 0);
    ASSERT_FALSE(p.first.board.usbBridge.RateBytes().empty());
    EXPECT_EQ(p.first.board.usbBridge.RateBytes().back(), 30);
    EXPECT_TRUE(p.first.dialogs.Messages().empty());
}

}  // namespace
