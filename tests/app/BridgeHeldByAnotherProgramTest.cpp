// Two vexbench on one USB bridge, each through its own libusb backend on a
// libusb stand-in that makes their claims of the bridge exclude each other
// (LIBUSB_ERROR_BUSY for the second) and notes every reset; the first
// program's board is behind the bridge. The first holds the bridge from its
// start on the USB link until it lets it go.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "edid/EdidResultWindow.h"
#include "edid/EdidWindow.h"
#include "isp/SerialFlashWindow.h"
#include "platform/HardwareSettings.h"
#include "platform/LibusbBridge.h"
#include "tests/support/LibusbStandIn.h"
#include "tests/support/VexFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Keys.h"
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

    // The first program's close lets the bridge go: the second's Read gets it.
    p.first.app.fConfigForm->Close();
    EXPECT_EQ(p.SecondReads(), std::vector<std::string>{"  O.K."});
    EXPECT_EQ(p.usb.ProgramRecord(kSecond).resets, 0);
    EXPECT_EQ(p.usb.ProgramRecord(kFirst).resets, 0);
}

// Every user action of the second program meets the held bridge: a click
// whose handler arms the bridge's notice and the ones that do not (a key,
// the EDID window's, an ISP run). Each is told once that the bridge is in
// use, never that it is missing or not installed, and sends it nothing.
TEST(BridgeHeldByAnotherProgram, EveryActionIsToldInUseOnceWhetherItsHandlerArmsTheNoticeOrNot) {
    TwoOnOneBridge p;
    p.first.Start();
    p.second.Start();
    p.second.app.fConfigForm->ButtonConfigurationClick();
    vex::TfMainForm& main = *p.second.app.fMainForm;
    vex::ControlRegisterPage& page = *main.controlRegister;
    vex::TfEDID& edid = *p.second.app.fEDID;
    p.second.app.fConfigForm->ButtonEDIDClick();
    vex::TfISP_Form& isp = *p.second.app.fISP_Form;
    isp.Show();
    for (int bank = 0; bank < vex::TfISP_Form::kFixedBanks; ++bank) isp.chkBk[bank]->SetChecked(false);
    const std::string inUse = platform::UsbBridgeInUse("04b4:8613");

    struct Action {
        const char* name;
        std::function<void()> act;
        std::function<std::string()> result;
        std::string failed;
    };
    const Action actions[] = {
        {"Read (arms the notice)", [&] { page.bbRead->Click(); }, [&] { return page.lbStatus->Caption(); },
         "  Read failed"},
        {"F5, the MCU's stop",
         [&] {
             int key = ui::vk::F1 + 4;
             main.FormKeyDown(key, {});
         },
         [&] { return page.lbStatus->Caption(); }, "  Write failed"},
        {"EDID Read", [&] { edid.ReadEEClick(); }, [&] { return p.second.app.Form1->Label1->Caption(); },
         "Read EDID Fail!"},
        {"EDID Write",
         [&] {
             edid.EdidImage.Give(0, 128);
             edid.WriteEEClick();
         },
         [&] { return p.second.app.Form1->Label1->Caption(); }, "Write EDID Fail!"},
        // The run's own window tells that its link failed, and no pass.
        {"serial-flash run",
         [&] {
             p.second.dialogs.AnswerModal(ui::mrOk);
             isp.bbTCONClick();
         },
         [&] { return isp.PassNg->Caption(); }, ""},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        p.second.dialogs.ClearCalls();
        action.act();
        EXPECT_EQ(p.second.dialogs.Messages(), std::vector<std::string>{inUse});
        EXPECT_EQ(action.result(), action.failed);
    }
    const testing_support::LibusbStandIn::Program second = p.usb.ProgramRecord(kSecond);
    EXPECT_EQ(second.resets, 0);
    EXPECT_EQ(second.bulkTransfers, 0);
    EXPECT_EQ(p.usb.ProgramRecord(kFirst).resets, 0);
}

// The first program lets the bridge go in the middle of an action of the
// second, just after it refused it: nothing more of that bus operation goes
// to the bridge (the EEPROM write, one hold of the bus; the serial-flash
// run, many kept as one), so "nothing was sent" stays true and nothing is
// done in part. The same action again gets the bridge.
TEST(BridgeHeldByAnotherProgram, AHolderLettingGoMidActionLetsNothingMoreOfItThrough) {
    struct Case {
        const char* name;
        std::function<void(VexFixture&)> act;
        std::function<std::string(VexFixture&)> result;
        std::string failed;
        std::string done;
        // The refused claim after which the holder lets go. Each open
        // claims twice (the device object's own open, then the opener's):
        // the second refusal is the refused open's. The run first probes
        // the bridge for its rate, which is not its link's operation.
        int refusal;
        // The window's own modal hint that its link failed.
        bool hint;
    };
    const Case cases[] = {
        {"EDID Write",
         [](VexFixture& f) {
             vex::TfEDID& edid = *f.app.fEDID;
             for (int i = 0; i < 128; ++i) edid.EdidImage.Data[i] = static_cast<uint8_t>(0x5A ^ i);
             edid.EdidImage.Give(0, 128);
             edid.WriteEEClick();
         },
         [](VexFixture& f) { return f.app.Form1->Label1->Caption(); }, "Write EDID Fail!", "Write EDID OK!", 2, false},
        {"serial-flash run",
         [](VexFixture& f) {
             vex::TfISP_Form& isp = *f.app.fISP_Form;
             isp.Show();
             for (int bank = 0; bank < vex::TfISP_Form::kFixedBanks; ++bank) isp.chkBk[bank]->SetChecked(false);
             isp.bbTCONClick();
         },
         [](VexFixture& f) { return f.app.fISP_Form->PassNg->Caption(); }, "", "PASS", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoOnOneBridge p;
        p.first.Start();
        p.second.Start();
        p.second.app.fConfigForm->ButtonEDIDClick();
        p.second.dialogs.ClearCalls();
        const std::vector<uint8_t> eeprom = p.first.board.edidEeprom.Data();
        p.usb.AfterRefusedClaim(kSecond, c.refusal, [&] { p.first.app.fConfigForm->Close(); });
        if (c.hint) p.second.dialogs.AnswerModal(ui::mrOk);
        c.act(p.second);
        EXPECT_EQ(p.usb.ProgramRecord(kSecond).bulkTransfers, 0);
        EXPECT_EQ(p.second.dialogs.Messages(), std::vector<std::string>{platform::UsbBridgeInUse("04b4:8613")});
        EXPECT_EQ(c.result(p.second), c.failed);
        EXPECT_EQ(p.first.board.edidEeprom.Data(), eeprom);

        p.second.dialogs.ClearCalls();
        c.act(p.second);
        EXPECT_EQ(c.result(p.second), c.done);
        EXPECT_GT(p.usb.ProgramRecord(kSecond).bulkTransfers, 0);
        EXPECT_EQ(p.usb.ProgramRecord(kSecond).resets, 0);
    }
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
