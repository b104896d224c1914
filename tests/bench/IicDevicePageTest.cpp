// The IIC Device tab on the simulated board: the EEPROM behind the board MCU
// read and written over each link, the MCU's direct modes with the control
// slave at 0x94, the "MCU Reset" window, raw messages and the device file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/McuResetWindow.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "platform/WriteCycleWait.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"
#include "tests/support/ShownMessageBoxes.h"
#include "tests/support/SignalLoop.h"
#include "ui/QtDialogs.h"

namespace {

using testing_support::MainWindowBench;
using Frame = board::McuSerialPeer::Frame;

struct DeviceBench : MainWindowBench {
    // realDialogs: the program's own dialogs in place of the scripted ones.
    explicit DeviceBench(int link = vex::kCommIic, ui::Dialogs* realDialogs = nullptr)
        : MainWindowBench(1, realDialogs) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        auto& eeprom = board.deviceEeprom.Data();
        for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(0xC0 ^ (i * 7));
        auto& control = board.controlSlave.Registers();
        for (size_t i = 0; i < control.size(); ++i) control[i] = static_cast<uint8_t>(i + 0x11);
        control[0x90] = 0x05;
        control[0x6F] = 0x15;  // neither mode's bit set
        PickTab(vex::TfMainForm::kTabIicDevice);
        ClearLogs();
    }
    vex::IicDevicePage& Tab() { return *Main().iicDevice; }
    std::string Cell(int offset) { return Tab().sgIIC->Cells(offset % 16 + 1, offset / 16 + 1); }
    void Type(int offset, const std::string& text) {
        Tab().sgIIC->ClickCell(offset % 16 + 1, offset / 16 + 1);
        Tab().sgIIC->TypeText(text);
    }
    // The "MCU Reset" window closes itself on its timer's tick.
    void ExpectMcuReset() {
        dialogs.AnswerModal(ui::mrNone, [](ui::Form& form) { static_cast<vex::TForm3&>(form).Timer_MCURESET.Fire(); });
    }
    std::vector<std::string> ModalCaptions() const {
        std::vector<std::string> captions;
        for (const auto& call : dialogs.Calls()) {
            if (call.kind == ui::DialogKind::ShowModal) captions.push_back(call.caption);
        }
        return captions;
    }
    // The EEPROM at 0xA0 read over offsets 0 .. end: through the MCU, or in
    // direct mode 1 on the PC's bus.
    void ReadEeprom(bool direct, const std::string& end) {
        if (direct) {
            Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
            Tab().edAdress->SetText("A0");
        }
        Tab().edLength->SetText(end);
        Tab().bbIICReadClick();
    }
    // A direct mode entered, then the control slave gone from the bus.
    void EnterModeThenLoseTheSlave(int item) {
        Tab().rgDevice->SetItemIndex(item);
        ASSERT_EQ(board.controlSlave.DirectMode(), item);
        board.pcBus.SetAbsent(0x94, true);
    }
    // Parts that take their time, as real ones do: the EEPROM behind the
    // MCU (8-byte pages that wrap) busy for 5 ms after each write and
    // answering nothing meanwhile, a bridge that does not poll (a read
    // nobody answers comes back as FF), an MCU that hands back the byte it
    // fetched before for 10 ms after writing its EEPROM.
    void SlowParts() {
        const auto lock = board.Lock();
        board.deviceEeprom.SetWriteCycleAttempts(0);
        board.deviceEeprom.SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
        board.usbBridge.SetAckPolling(false);
        board.mcu.SetEepromWriteTime(&clock, 10);
    }
    // Bus time, as on a real bus (the simulated one takes none): every
    // transaction on the PC's bus lets us pass on the clock.
    void BusTakesTime(uint64_t us) {
        const auto lock = board.Lock();
        TimeNextTransaction(us);
    }
    void TimeNextTransaction(uint64_t us) {
        board.pcBus.AtTransaction(0, [this, us] {
            clock.AdvanceMicroseconds(us);
            TimeNextTransaction(us);
        });
    }
    std::vector<uint8_t> EepromBytes(int end) {
        const auto lock = board.Lock();
        const auto& eeprom = board.deviceEeprom.Data();
        return {eeprom.begin(), eeprom.begin() + end + 1};
    }
    std::vector<uint8_t> GridBytes(int end) {
        std::vector<uint8_t> bytes;
        for (int offset = 0; offset <= end; ++offset) {
            bytes.push_back(static_cast<uint8_t>(vex::ParseHex(Cell(offset).c_str(), 2)));
        }
        return bytes;
    }
    bool AnyTransactionStartsWith(const std::string& prefix) const {
        const auto all = Transactions();
        return std::any_of(all.begin(), all.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }
};

class DevicePerLink : public ::testing::TestWithParam<int> {};

using testing_support::LinkName;

INSTANTIATE_TEST_SUITE_P(Links, DevicePerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb), LinkName);

TEST_P(DevicePerLink, ReadThroughTheMcuShowsTheEepromAndEnterAndWriteChangeExactlyTheirBytes) {
    DeviceBench f(GetParam());
    const auto& eeprom = f.board.deviceEeprom.Data();
    EXPECT_EQ(f.Tab().edAdress->Text(), "A0");
    f.Tab().edLength->SetText("25");
    f.Tab().bbIICReadClick();

    const int shownEnd = GetParam() == vex::kCommRs232 ? 0x2F : 0x25;  // whole rows over RS-232
    for (int offset = 0; offset <= shownEnd; ++offset) {
        EXPECT_EQ(f.Cell(offset), vex::HexByte(eeprom[offset])) << offset;
        EXPECT_EQ(f.Main().bench.PageImage[offset], eeprom[offset]) << offset;
    }
    EXPECT_EQ(f.Cell(shownEnd + 1), "") << "cells past the end keep their text";
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
    switch (GetParam()) {
        case vex::kCommRs232:
            ASSERT_TRUE(f.board.serialPeer.WaitForFrames(7, std::chrono::seconds(2)));
            EXPECT_EQ(f.board.serialPeer.ReceivedFrames(),
                      (std::vector<Frame>{{0x5A, 0x01, 0x02, 0x03, 0x04}, {0x5A, 0x01, 0x02, 0x03, 0x04},
                                          {0x5A, 0x01, 0x02, 0x03, 0x04}, {0x5A, 0x01, 0x02, 0x03, 0x04},
                                          {0x5C, 0xA0, 0x00, 0x10, 0x00}, {0x5C, 0xA0, 0x10, 0x10, 0x00},
                                          {0x5C, 0xA0, 0x20, 0x10, 0x00}}));
            break;
        case vex::kCommUsb:
            EXPECT_TRUE(f.AnyTransactionStartsWith("S @6A+ 01+ A0+ P")) << "the device is named once";
            break;
        default: {
            // Device address, then per offset a fetch and its read-back.
            const auto all = f.Transactions();
            const auto first = std::find(all.begin(), all.end(), "S @6A+ 01+ A0+ P");
            ASSERT_NE(first, all.end());
            EXPECT_EQ(*(first + 1), "S @6A+ 44+ 00+ P");
            EXPECT_EQ(*(first + 2), "S @6A+ 08+ Sr @6B+ r" + vex::HexByte(eeprom[0]) + "- P");
            EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.rfind("S @6A+ 44+", 0) == 0; }),
                      0x26);
        }
    }

    const std::vector<uint8_t> before = eeprom;
    f.ClearLogs();
    f.Type(0x13, "5A\r");
    if (GetParam() == vex::kCommRs232) {
        ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
    }
    std::vector<uint8_t> expected = before;
    expected[0x13] = 0x5A;
    EXPECT_EQ(eeprom, expected);
    EXPECT_EQ(f.Main().bench.PageImage[0x13], 0x5A);

    f.Tab().sgIIC->SetCells(5, 2, "3C");  // offset 0x14, typed without Enter
    f.Tab().bbIICWriteClick();
    expected[0x14] = 0x3C;
    EXPECT_EQ(eeprom, expected) << "Write sends offsets 0 .. end; only the changed cell differs";
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
}

// Parts that take their time (DeviceBench::SlowParts): Enter and Write on
// every route, through the MCU and direct, end "  O.K." with the bytes on
// the part, and the grid shows them.
TEST_P(DevicePerLink, EnterAndWriteOnPartsThatTakeTheirTimeLandAndEndOk) {
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "through the MCU");
        DeviceBench f(GetParam());
        f.SlowParts();
        f.ReadEeprom(direct, "3F");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        // Over RS-232 a direct mode takes the grid's editing away: no Enter.
        if (!direct || GetParam() != vex::kCommRs232) {
            f.Type(0x13, "5A\r");
            EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
            EXPECT_EQ(f.Cell(0x13), "5A");
            EXPECT_EQ(f.EepromBytes(0x13).back(), 0x5A);
        }

        for (const int offset : {0x07, 0x08, 0x2A, 0x3F}) {
            const std::string text = vex::HexByte(static_cast<uint8_t>(0x90 + offset));
            f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, text);
        }
        const std::vector<uint8_t> grid = f.GridBytes(0x3F);
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_EQ(f.EepromBytes(0x3F), grid);
        EXPECT_EQ(f.GridBytes(0x3F), grid);
        EXPECT_TRUE(f.dialogs.Messages().empty());
    }
}

// A read-back that itself outlasts the bound: 256 bytes fetched through
// the MCU, each a few transactions of bus time. Its first bytes come while
// the MCU still writes the last one (and hands back its previous fetch);
// it is read again once the MCU is done, and the Write ends "  O.K.".
TEST(IicDevice, AWriteWhoseReadBackOutlastsTheBoundIsReadAgainOnceThePartIsReady) {
    for (const int link : {vex::kCommIic, vex::kCommDdcci, vex::kCommUsb}) {
        SCOPED_TRACE(testing_support::CommName(link));
        DeviceBench f(link);
        f.SlowParts();
        f.ReadEeprom(false, "FF");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        for (int offset = 0; offset < 256; ++offset) {
            f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, vex::HexByte(static_cast<uint8_t>(0xA5 ^ offset)));
        }
        const std::vector<uint8_t> grid = f.GridBytes(0xFF);
        f.BusTakesTime(300);
        const uint32_t began = f.clock.TickCount();
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_TRUE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.EepromBytes(0xFF), grid);
        EXPECT_EQ(f.GridBytes(0xFF), grid);
        EXPECT_GT(f.clock.TickCount() - began, 2 * platform::kWriteCycleBoundMs) << "a read-back took its time";
    }
}

// Stop and Run of the tab: the status says whether the link delivered the
// command, so no earlier "  O.K." stands over a halt the board did not take.
TEST(IicDevice, StopAndRunSayWhetherTheLinkDeliveredThem) {
    DeviceBench f;
    for (ui::Button* button : {f.Tab().bbIICStop, f.Tab().bbIICRun}) {
        f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
        button->Click();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed") << button->Caption();
        f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
        button->Click();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.") << button->Caption();
    }
    EXPECT_FALSE(f.board.mcu.Halted()) << "Run came last";
}

TEST(IicDevice, EmptyAddressOrEndSaysSoAndReadsNothing) {
    for (const char* emptied : {"address", "end"}) {
        DeviceBench f;
        (std::string(emptied) == "address" ? f.Tab().edAdress : f.Tab().edLength)->SetText("");
        f.Tab().bbIICReadClick();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Address and length can not be empty."});
        EXPECT_EQ(f.dialogs.Calls().at(0).caption, "Error Operation");
        // Only the halt went out.
        EXPECT_EQ(f.Transactions(), std::vector<std::string>{"S @6A+ 80+ 01+ P"}) << emptied;
    }
}

TEST(IicDevice, DirectModeOneIsEnteredReadWithoutOffset94AndLeftWithAReset) {
    DeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ 90+ 40+ P"));
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 1);
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 1);
    EXPECT_EQ(f.Tab().edAdress->Text(), "94");
    EXPECT_EQ(f.Tab().edLength->Text(), "FF");
    // The read that follows reaches every offset but 0x94, which shows 00.
    const auto& control = f.board.controlSlave.Registers();
    EXPECT_FALSE(f.AnyTransactionStartsWith("S @94+ 94+"));
    EXPECT_EQ(f.Cell(0x93), vex::HexByte(control[0x93]));
    EXPECT_EQ(f.Cell(0x94), "00");
    EXPECT_EQ(f.Cell(0xFF), vex::HexByte(control[0xFF]));
    EXPECT_EQ(f.Main().iicDevice->DirectModeMirror[0], 0x40);
    // The scaler now answers on the PC's own bus.
    EXPECT_EQ(f.board.pcBus.Bridged(), true);

    // Enter on offset 0x94 of the control slave sends nothing.
    f.Tab().sgIIC->ClickCell(0x94 % 16 + 1, 0x94 / 16 + 1);
    f.ClearLogs();
    f.Tab().sgIIC->TypeText("77\r");
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.Cell(0x94), "00");

    // Back through the MCU: 0x90 read and written with bit 6 cleared, the
    // reset window, then the EEPROM read through the MCU.
    f.ClearLogs();
    f.ExpectMcuReset();
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kThroughMcu);
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ 90+ Sr @95+ r40- P"));
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ 90+ 00+ P"));
    EXPECT_EQ(f.ModalCaptions(), std::vector<std::string>{"MCU Reset"});
    EXPECT_FALSE(f.app.Form3->Visible());
    EXPECT_FALSE(f.app.Form3->Timer_MCURESET.Enabled());
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 0);
    EXPECT_EQ(f.Tab().edAdress->Text(), "A0");
    EXPECT_EQ(f.Tab().edLength->Text(), "FF");
    EXPECT_EQ(f.Cell(0xFF), vex::HexByte(f.board.deviceEeprom.Data()[0xFF]));
}

TEST(IicDevice, SwitchingBetweenTheDirectItemsLeavesOneModeAndEntersTheOther) {
    DeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeTwo);
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ 6F+ 80+ P"));
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 2);

    f.ClearLogs();
    f.ExpectMcuReset();
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ EE+ 02+ P")) << "mode 2 ends with the reset command";
    EXPECT_EQ(f.board.controlSlave.Resets(), 1);
    EXPECT_TRUE(f.AnyTransactionStartsWith("S @94+ 90+ 40+ P"));
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 1);
    EXPECT_EQ(f.ModalCaptions(), std::vector<std::string>{"MCU Reset"});
}

TEST(IicDevice, ADirectItemWithAnotherAddressEntersNoMode) {
    DeviceBench f;
    f.Main().iicDevice->iicDeviceDefaults.address[1] = 0xA2;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    EXPECT_FALSE(f.AnyTransactionStartsWith("S @94+"));
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 0);
    // Leaving the tab sends nothing either.
    f.ClearLogs();
    f.PickTab(vex::TfMainForm::kTabControlRegister);
    EXPECT_FALSE(f.AnyTransactionStartsWith("S @94+"));
}

TEST(IicDevice, LeavingTheTabOrTheProgramLeavesTheModeAndEnteringTheTabEntersItAgain) {
    DeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    f.ClearLogs();
    f.ExpectMcuReset();
    f.PickTab(vex::TfMainForm::kTabControlRegister);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
    EXPECT_EQ(f.ModalCaptions(), std::vector<std::string>{"MCU Reset"});
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 1) << "the tab keeps its mode";

    // Entering the tab again enters the mode without leaving it first, and
    // reads nothing.
    f.ClearLogs();
    f.PickTab(vex::TfMainForm::kTabIicDevice);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 1);
    EXPECT_FALSE(f.AnyTransactionStartsWith("S @94+ 90+ Sr"));
    EXPECT_TRUE(f.ModalCaptions().empty());

    // The program ends through the connection window: the mode is left
    // without the reset window.
    f.ClearLogs();
    EXPECT_EQ(f.CloseConnectionWindow(), 0);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
    EXPECT_TRUE(f.ModalCaptions().empty());
}

// A control slave that does not take the mode's write: entering says so,
// enters no mode in the tab's record, reads nothing and puts "Device
// Select" back on "Through MCU"; leaving (another item, or another tab)
// says so, shows no reset window and keeps the mode, its item and its
// address the tab's.
TEST(IicDevice, ADirectModeTheControlSlaveDoesNotTakeIsTold) {
    DeviceBench f;
    f.board.pcBus.SetAbsent(0x94, true);
    f.Tab().rgDevice->Button(vex::IicDevicePage::kDirectModeOne)->click();
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 0);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
    EXPECT_FALSE(f.AnyTransactionStartsWith("S @94+ 00+")) << "no read after it";
    EXPECT_EQ(f.Tab().rgDevice->ItemIndex(), vex::IicDevicePage::kThroughMcu);
    EXPECT_TRUE(f.Tab().rgDevice->Button(vex::IicDevicePage::kThroughMcu)->isChecked());
    EXPECT_EQ(f.Tab().edAdress->Text(), "A0");

    const auto enterModeOne = [&f] {
        f.board.pcBus.SetAbsent(0x94, false);
        if (f.Main().iicDevice->DirectMode != 0) f.ExpectMcuReset();  // the mode in force is left on the way
        f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kThroughMcu);
        f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
        ASSERT_EQ(f.Main().iicDevice->DirectMode, 1);
        f.board.pcBus.SetAbsent(0x94, true);
        f.ClearLogs();
    };
    enterModeOne();
    f.Tab().rgDevice->Button(vex::IicDevicePage::kThroughMcu)->click();
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
    EXPECT_TRUE(f.ModalCaptions().empty());
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 1);
    EXPECT_EQ(f.Tab().edAdress->Text(), "94");
    EXPECT_EQ(f.Tab().rgDevice->ItemIndex(), vex::IicDevicePage::kDirectModeOne);

    enterModeOne();
    f.PickTab(vex::TfMainForm::kTabControlRegister);
    EXPECT_TRUE(f.ModalCaptions().empty());
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");

    // Mode 2 left, mode 1 not taken: the MCU is reached through itself
    // again, and so the switch says.
    DeviceBench g;
    g.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeTwo);
    ASSERT_EQ(g.board.controlSlave.DirectMode(), 2);
    g.ExpectMcuReset();
    g.ClearLogs();
    // The two halts, the leave's two, its read and its write.
    g.board.pcBus.FallSilentAfter(6);
    g.Tab().rgDevice->Button(vex::IicDevicePage::kDirectModeOne)->click();
    EXPECT_EQ(g.board.controlSlave.DirectMode(), 0);
    EXPECT_EQ(g.Tab().lbEE->Caption(), "  Write failed");
    EXPECT_EQ(g.Main().iicDevice->DirectMode, 0);
    EXPECT_EQ(g.Tab().rgDevice->ItemIndex(), vex::IicDevicePage::kThroughMcu);
    EXPECT_EQ(g.Tab().edAdress->Text(), "A0");
    g.board.pcBus.FallSilentAfter(-1);
}

// The moves away from the tab that leave a direct mode, each from a mode
// entered before it, and the main window's tab in front as it happens.
struct LeaveOfTheTab {
    const char* name;
    int item;
    std::function<void(DeviceBench&)> leave;
    int tabShown;
};
const LeaveOfTheTab kLeavesOfTheTab[] = {
    {"another tab shown", vex::IicDevicePage::kDirectModeOne,
     [](DeviceBench& f) { f.PickTab(vex::TfMainForm::kTabControlRegister); }, vex::TfMainForm::kTabControlRegister},
    {"the main window closed", vex::IicDevicePage::kDirectModeTwo, [](DeviceBench& f) { f.Main().Close(); },
     vex::TfMainForm::kTabIicDevice},
    {"the connection window closed", vex::IicDevicePage::kDirectModeOne,
     [](DeviceBench& f) { EXPECT_EQ(f.CloseConnectionWindow(), 0); }, vex::TfMainForm::kTabIicDevice},
};

// Leaving the tab, or closing the main or the connection window, while the
// control slave does not take the switch back is told in a message where the
// user is (the tab's status is out of sight), naming the mode the board stays
// in; no reset window comes, and the tab keeps the mode. Back on the tab the
// mode is entered again, and a leave the slave takes then leaves it.
TEST(IicDevice, ADirectModeNotLeftOnLeavingTheTabOrClosingAWindowIsTold) {
    for (const auto& c : kLeavesOfTheTab) {
        SCOPED_TRACE(c.name);
        DeviceBench f;
        f.EnterModeThenLoseTheSlave(c.item);
        if (HasFatalFailure()) return;
        f.dialogs.ClearCalls();
        c.leave(f);
        const std::string mode = f.Tab().rgDevice->Items().at(static_cast<size_t>(c.item));
        EXPECT_EQ(f.dialogs.Messages(),
                  std::vector<std::string>{"The MCU could not be switched back from \"" + mode +
                                           "\": the exchange with its control slave at 0x94 failed. The board "
                                           "stays in the direct mode."});
        EXPECT_TRUE(f.ModalCaptions().empty()) << "no reset window";
        EXPECT_EQ(f.board.controlSlave.DirectMode(), c.item);
        EXPECT_EQ(f.Tab().DirectMode, c.item);
        EXPECT_EQ(f.Tab().rgDevice->ItemIndex(), c.item);
        EXPECT_EQ(f.Tab().edAdress->Text(), "94");
        if (std::string(c.name) != "another tab shown") continue;
        EXPECT_EQ(f.Main().sgTC->ActivePageIndex(), vex::TfMainForm::kTabControlRegister);
        f.board.pcBus.SetAbsent(0x94, false);
        f.PickTab(vex::TfMainForm::kTabIicDevice);
        EXPECT_EQ(f.board.controlSlave.DirectMode(), c.item);
        f.dialogs.ClearCalls();
        f.ExpectMcuReset();
        f.PickTab(vex::TfMainForm::kTabControlRegister);
        EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
        EXPECT_EQ(f.ModalCaptions(), std::vector<std::string>{"MCU Reset"});
        EXPECT_TRUE(f.dialogs.Messages().empty());
    }
}

// The program's dialogs as they really show.
struct RealQtDialogs {
    ui::QtDialogs qt{"Quorvex Bench Desk"};
};
struct RealBoxDeviceBench : RealQtDialogs, DeviceBench {
    RealBoxDeviceBench() : DeviceBench(vex::kCommIic, &qt) {}
};

// The same message as the user meets it: one real message box, open in
// front of the active window while the main window still shows, on the tab
// just picked or on the IIC Device tab of a window being closed.
TEST(IicDevice, ADirectModeNotLeftIsAMessageBoxInFrontOfTheWindowShown) {
    for (const auto& c : kLeavesOfTheTab) {
        SCOPED_TRACE(c.name);
        RealBoxDeviceBench f;
        f.EnterModeThenLoseTheSlave(c.item);
        if (HasFatalFailure()) return;
        // The user reads each box and closes it.
        std::vector<std::string> boxes;
        QTimer reader;
        reader.setInterval(0);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            for (QMessageBox* box : testing_support::ShownMessageBoxes()) {
                const QWidget* owner = box->parentWidget() == nullptr ? nullptr : box->parentWidget()->window();
                EXPECT_TRUE(owner != nullptr && owner->isVisible()) << "in front of a window that shows";
                EXPECT_TRUE(f.Main().isVisible());
                EXPECT_EQ(f.Main().sgTC->ActivePageIndex(), c.tabShown);
                boxes.push_back(box->text().toStdString());
                box->accept();
            }
        });
        reader.start();
        c.leave(f);
        reader.stop();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].ends_with("The board stays in the direct mode.")) << boxes[0];
        EXPECT_EQ(f.board.controlSlave.DirectMode(), c.item);
    }
}

// SIGTERM while a switch from one direct mode to the other waits in the
// "MCU Reset" window (the first mode left, the second not yet entered) is
// the user closing the program then: the switch goes to its end, and the
// program leaves the mode it entered before it ends, as every close does.
TEST(IicDevice, ASignalWhileASwitchOfModeWaitsForTheMcuResetEndsTheProgramOutOfDirectMode) {
    RealBoxDeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    ASSERT_EQ(f.board.controlSlave.DirectMode(), 1);
    testing_support::SignalLoop loop;
    QTimer signal;
    signal.setInterval(0);
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (!f.app.Form3->Visible()) return;
        signal.stop();
        std::raise(SIGTERM);
    });
    const int ended = loop.Run([&] { return f.app.Run(loop.signalClose); },
                               [&] {
                                   signal.start();
                                   f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeTwo);
                               });
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(signal.isActive()) << "the signal came while the MCU reset";
    EXPECT_FALSE(f.app.fConfigForm->Visible());
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
}

// A "Device Select" click that comes while another action lets the window
// repaint (a queued click) changes no mode: the switch stays on the mode in
// force, with its device, and nothing reaches the bus.
TEST(IicDevice, ADeviceSelectClickWhileAnotherActionRunsStaysOnTheModeInForce) {
    DeviceBench f;
    ASSERT_EQ(f.Tab().rgDevice->ItemIndex(), vex::IicDevicePage::kThroughMcu);
    QMetaObject::invokeMethod(
        qApp, [&f] { f.Tab().rgDevice->Button(vex::IicDevicePage::kDirectModeOne)->click(); }, Qt::QueuedConnection);
    static_cast<vex::BoardAccess&>(f.app).ProcessMessages();
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
    EXPECT_EQ(f.Main().iicDevice->DirectMode, 0);
    EXPECT_EQ(f.Tab().rgDevice->ItemIndex(), vex::IicDevicePage::kThroughMcu);
    EXPECT_TRUE(f.Tab().rgDevice->Button(vex::IicDevicePage::kThroughMcu)->isChecked());
    EXPECT_EQ(f.Tab().edAdress->Text(), "A0");
}

TEST(IicDevice, TheModeBitOfTheMirrorPaintsItsCellRed) {
    DeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    const auto colourOf = [&](int offset) {
        f.Tab().sgIIC->repaint();
        const QImage image = f.Tab().sgIIC->grab().toImage();
        const QRect rect = f.Tab().sgIIC->CellRect(offset % 16 + 1, offset / 16 + 1);
        return image.pixelColor(rect.right() - 2, rect.bottom() - 2);
    };
    EXPECT_EQ(colourOf(0x90), QColor(Qt::red)) << "0x40 has bit 6 set";
    EXPECT_NE(colourOf(0x91), QColor(Qt::red));
    f.Main().iicDevice->DirectModeMirror[0] = 0x05;
    EXPECT_NE(colourOf(0x90), QColor(Qt::red));
}

// Enter on a byte the link reports as not written: the status says so, and
// the image and the direct mode's mirror (the mode cell's red mark) stay.
TEST(IicDevice, AnEnterThatFailsSaysSoAndKeepsTheImageAndTheModeMirror) {
    for (const int item : {vex::IicDevicePage::kThroughMcu, vex::IicDevicePage::kDirectModeOne}) {
        SCOPED_TRACE(item);
        DeviceBench f;
        f.Tab().rgDevice->SetItemIndex(item);
        const int offset = item == vex::IicDevicePage::kThroughMcu ? 0x13 : vex::control_slave::kModeOneRegister;
        const uint8_t silent = item == vex::IicDevicePage::kThroughMcu ? f.board.DebugSlaveAddress() : 0x94;
        const uint8_t before = f.Main().bench.PageImage[static_cast<size_t>(offset)];
        const uint8_t mirror = f.Tab().DirectModeMirror[0];
        f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, "3C");  // what a read showed
        f.board.pcBus.SetAbsent(silent, true);
        f.Type(offset, "05\r");
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
        EXPECT_EQ(f.Cell(offset), "3C") << "the cell shows again what it showed, not the byte typed";
        EXPECT_EQ(f.Main().bench.PageImage[static_cast<size_t>(offset)], before);
        EXPECT_EQ(f.Tab().DirectModeMirror[0], mirror);
        f.board.pcBus.SetAbsent(silent, false);
    }
}

// Over USB the control slave's registers go in pieces the bridge carries,
// the whole range, all but offset 0x94, as on the printer port.
TEST(IicDevice, DirectWriteOverUsbWritesTheControlSlaveButOffset94) {
    DeviceBench f(vex::kCommUsb);
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 1);
    for (int offset = 0; offset < 256; ++offset) f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, "3D");
    f.Tab().sgIIC->SetCells(1, 10, "40");  // keep the mode bit
    f.ClearLogs();
    f.Tab().bbIICWriteClick();
    const auto& control = f.board.controlSlave.Registers();
    // Registers below 0x40 are plain ones whatever chip the slave serves.
    EXPECT_TRUE(std::all_of(control.begin(), control.begin() + 0x40, [](uint8_t v) { return v == 0x3D; }));
    EXPECT_EQ(control[0x94], 0x94 + 0x11) << "offset 0x94 untouched";
    EXPECT_EQ(control[0x95], 0x3D);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 1);
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
}

TEST(IicDevice, DirectWriteOverThePrinterPortSkipsOffset94OfTheControlSlave) {
    DeviceBench f;
    f.Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
    for (int offset = 0; offset < 256; ++offset) f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, "00");
    f.Tab().sgIIC->SetCells(1, 10, "40");  // keep the mode bit
    f.ClearLogs();
    f.Tab().bbIICWriteClick();
    std::vector<std::string> transfers;
    for (const auto& t : f.Transactions()) {
        if (t.rfind("S @94+", 0) == 0) transfers.push_back(t.substr(0, 14));
    }
    EXPECT_EQ(transfers, (std::vector<std::string>{"S @94+ 00+ 00+", "S @94+ 95+ 00+"}));
    EXPECT_EQ(f.board.controlSlave.Registers()[0x94], 0x94 + 0x11) << "offset 0x94 untouched";
    EXPECT_EQ(f.board.controlSlave.Registers()[0x95], 0x00);
}

// The EEPROM at 0xA0 behind the MCU, reached by the PC in direct mode 1:
// the mode is entered with the control slave's address, then the address
// edit names the EEPROM, and the grid holds 256 bytes of its own.
struct DirectEepromBench : DeviceBench {
    explicit DirectEepromBench(int link = vex::kCommIic) : DeviceBench(link) {
        Tab().rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
        Tab().edAdress->SetText("A0");
        for (int offset = 0; offset < 256; ++offset) {
            wanted[offset] = static_cast<uint8_t>(0x5A ^ (offset * 13));
            Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, vex::HexByte(wanted[offset]));
        }
        ClearLogs();
    }
    std::vector<uint8_t> wanted = std::vector<uint8_t>(256);
};

TEST(IicDevice, DirectWriteOverThePrinterPortFillsAPageWriteEepromPageByPage) {
    DirectEepromBench f;
    ASSERT_EQ(f.board.controlSlave.DirectMode(), 1);
    f.Tab().bbIICWriteClick();
    EXPECT_EQ(f.board.deviceEeprom.Data(), f.wanted) << "byte for byte";
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
    EXPECT_TRUE(f.dialogs.Messages().empty());

    // 32 transfers of 8 bytes, each from its own sub-address, and after each
    // the polls that wait out the write cycle.
    std::vector<std::string> pages;
    std::vector<std::string> polls;
    for (const std::string& t : f.Transactions()) {
        const bool write = t.rfind("S @A0+ ", 0) == 0 && t.find("Sr") == std::string::npos && t.size() > 10;
        if (write) pages.push_back(t.substr(0, 10) + " x" + std::to_string((t.size() - 12) / 4));
        if (t == "S @A0- P" || t == "S @A0+ P") polls.push_back(t);
    }
    std::vector<std::string> expectedPages;
    for (int first = 0; first < 256; first += 8) expectedPages.push_back("S @A0+ " + vex::HexByte(first) + "+ x8");
    EXPECT_EQ(pages, expectedPages);
    EXPECT_EQ(polls.size(), 32u * (board::SimBoard::kDeviceEepromWriteCycle + 1));
}

// A paging EEPROM that takes 5 ms to store, behind a bridge that does not
// poll: a direct Write of half or all of it goes in pieces that never cross
// an 8-byte boundary, each waited out, so every byte lands.
TEST(IicDevice, DirectWriteOverUsbLandsEveryByteOnAPagingPartThatTakesItsTime) {
    for (const int end : {0x7F, 0xFF}) {
        SCOPED_TRACE(end);
        DirectEepromBench f(vex::kCommUsb);
        f.SlowParts();
        f.Tab().edLength->SetText(vex::HexByte(static_cast<uint8_t>(end)));
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_TRUE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.EepromBytes(end), std::vector<uint8_t>(f.wanted.begin(), f.wanted.begin() + end + 1));
        EXPECT_EQ(f.GridBytes(end), f.EepromBytes(end));
        int written = 0;
        for (const auto& block : f.board.usbBridge.OutBlocks()) {
            if (block.bytes[5] != 0x11 || block.bytes[0] != 0xA0) continue;
            const int first = block.bytes[1];
            const int n = block.bytes[3];
            EXPECT_EQ(first / 8, (first + n - 1) / 8) << "a piece from " << first << " crosses a page";
            written += n;
        }
        EXPECT_EQ(written, end + 1);
    }
}

// A slow part with 16-byte pages in place of the MCU's EEPROM (10 ms to
// store each write): a direct Write of all of it lands whole on every
// link, the bridge polling for the acknowledge itself or not.
TEST(IicDevice, ADirectWriteLandsWholeOnASlowPartWithSixteenBytePagesOnEveryLink) {
    for (const int link : {vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb}) {
        for (const bool bridgePolls : {false, true}) {
            if (bridgePolls && link != vex::kCommUsb) continue;
            SCOPED_TRACE(testing_support::CommName(link) + (bridgePolls ? ", the bridge polls" : ""));
            board::Eeprom24c part(256, 16);
            DirectEepromBench f(link);
            {
                const auto lock = f.board.Lock();
                part.SetTimedWriteCycle(&f.clock, 2 * board::Eeprom24c::kTypicalWriteCycleUs);
                f.board.mcuBus.Detach(0xA0);
                f.board.mcuBus.Attach(0xA0, &part);
                f.board.usbBridge.SetAckPolling(bridgePolls);
                f.board.usbBridge.SetPollClock(bridgePolls ? &f.clock : nullptr);
            }
            f.Tab().edLength->SetText("FF");
            f.Tab().bbIICWriteClick();
            EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
            EXPECT_TRUE(f.dialogs.Messages().empty());
            const auto lock = f.board.Lock();
            EXPECT_EQ(part.Data(), f.wanted);
            EXPECT_EQ(f.GridBytes(0xFF), f.wanted);
            f.board.mcuBus.Detach(0xA0);
            f.board.mcuBus.Attach(0xA0, &f.board.deviceEeprom);
        }
    }
}

TEST(IicDevice, ADirectWriteTheEepromDoesNotTakeFailsNamingTheOffset) {
    struct Case {
        const char* name;
        void (*fault)(board::Eeprom24c&);
        std::string message;
    };
    const Case cases[] = {
        {"write-protected", [](board::Eeprom24c& e) { e.SetWriteProtect(true); },
         "Write failed at offset 0x00: it reads back 0xC0, not 0x5A."},
        {"silent after page 5", [](board::Eeprom24c& e) { e.SetSilentAfterWrites(5); },
         "Write failed at offset 0x20: the device did not finish writing them."},
        {"a byte refused", [](board::Eeprom24c& e) { e.SetNackDataAt(0x2B); },
         "Write failed at offset 0x28: the device did not take the bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectEepromBench f;
        c.fault(f.board.deviceEeprom);
        const auto image = f.Main().bench.PageImage;
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        const auto& eeprom = f.board.deviceEeprom.Data();
        if (c.message.find("reads back") == std::string::npos) {
            EXPECT_EQ(f.Main().bench.PageImage, image) << "the grid's bytes are not the device's";
            continue;
        }
        // Read back whole: the grid and the image show what the part holds.
        EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), f.Main().bench.PageImage.begin()));
        EXPECT_EQ(f.Cell(0x00), vex::HexByte(eeprom[0]));
    }
}

// The board's end of a link, for cutting it.
board::SimBoard::Link BoardEnd(int link) {
    if (link == vex::kCommUsb) return board::SimBoard::Link::Usb;
    if (link == vex::kCommRs232) return board::SimBoard::Link::Serial;
    return board::SimBoard::Link::PrinterPort;
}

// A Read that fails empties the cells, and a Write whose range holds one
// the user has not typed into since sends nothing: the EEPROM keeps its
// bytes, and the message names the offsets without a value. A Read that
// comes whole gives the cells values again. A blank in a grid never read
// holds no value either: nothing is sent until every cell of the range
// shows a byte.
TEST(IicDevice, AWriteAfterAReadThatFailedSendsNothingAndNamesTheCellsWithoutAValue) {
    struct Case {
        const char* name;
        int link;
        bool direct;
    };
    const Case cases[] = {
        {"printer port, through the MCU", vex::kCommIic, false},
        {"USB, through the MCU", vex::kCommUsb, false},
        {"RS-232, through the MCU", vex::kCommRs232, false},
        {"printer port, direct", vex::kCommIic, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(c.link);
        f.ReadEeprom(c.direct, "25");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
        f.board.SetLinkConnected(BoardEnd(c.link), false);
        f.app.link.SetFrameReplyTimeout(20);  // the silent MCU's replies are not waited for long
        f.Tab().bbIICReadClick();
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  Read failed");
        f.app.link.SetFrameReplyTimeout(200);
        f.board.SetLinkConnected(BoardEnd(c.link), true);
        f.Tab().sgIIC->SetCells(4, 2, "5A");  // offset 0x13, typed since
        f.dialogs.ClearCalls();

        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Not sent: no value");
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Write not sent: offsets 0x00-0x12, 0x14-0x25 hold "
                                                                 "no value since a Read failed."});
        EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom) << "the EEPROM keeps its bytes";

        f.Tab().bbIICReadClick();
        f.Tab().sgIIC->SetCells(4, 2, "5A");
        f.dialogs.ClearCalls();
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_TRUE(f.dialogs.Messages().empty());
        std::vector<uint8_t> expected = eeprom;
        expected[0x13] = 0x5A;
        EXPECT_EQ(f.board.deviceEeprom.Data(), expected);
    }

    DeviceBench g;
    g.Tab().edLength->SetText("03");
    for (int offset = 0; offset < 3; ++offset) g.Tab().sgIIC->SetCells(offset + 1, 1, "11");
    const std::vector<uint8_t> before = g.board.deviceEeprom.Data();
    g.Tab().bbIICWriteClick();
    EXPECT_EQ(g.Tab().lbEE->Caption(), "  Not sent: no value");
    EXPECT_EQ(g.dialogs.Messages().back(), "Write not sent: offset 0x03 holds no value; Read or type it first.");
    EXPECT_EQ(g.board.deviceEeprom.Data(), before);

    g.Tab().sgIIC->SetCells(4, 1, "00");
    g.Tab().bbIICWriteClick();
    EXPECT_EQ(g.Tab().lbEE->Caption(), "  O.K.");
    const auto& written = g.board.deviceEeprom.Data();
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 5),
              (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x00, before[4]}));
}

// A write-protected EEPROM acknowledges every byte and keeps its own: Enter
// and Write through the MCU, and Enter and Write in a direct mode, read the
// bytes back, say the write failed naming the first offset that differs
// with both values, and the cell and the image show what the part holds.
TEST(IicDevice, AWriteTheEepromDoesNotKeepIsToldAndTheCellShowsThePartsByte) {
    struct Case {
        const char* name;
        int link;
        bool direct;
        bool enter;  // else Write
    };
    const Case cases[] = {
        {"Enter through the MCU, printer port", vex::kCommIic, false, true},
        {"Enter through the MCU, USB", vex::kCommUsb, false, true},
        {"Enter through the MCU, RS-232", vex::kCommRs232, false, true},
        {"Write through the MCU, printer port", vex::kCommIic, false, false},
        {"Write through the MCU, USB", vex::kCommUsb, false, false},
        {"Write through the MCU, RS-232", vex::kCommRs232, false, false},
        {"Enter direct, printer port", vex::kCommIic, true, true},
        {"Enter direct, USB", vex::kCommUsb, true, true},
        {"Write direct, USB", vex::kCommUsb, true, false},
    };
    // Parts that take their time (DeviceBench::SlowParts) or none: the
    // read-back waits for the part, yet tells the failure within its bound.
    for (const bool slow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (slow ? ", parts that take their time" : ""));
            DeviceBench f(c.link);
            if (slow) f.SlowParts();
            f.ReadEeprom(c.direct, "0F");
            ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
            f.board.deviceEeprom.SetWriteProtect(true);
            const uint8_t held = f.board.deviceEeprom.Data()[0x03];
            f.dialogs.ClearCalls();
            const uint64_t slept = f.clock.SleptMs();
            if (c.enter) {
                f.Type(0x03, "5A\r");
            } else {
                f.Tab().sgIIC->SetCells(4, 1, "5A");
                f.Tab().bbIICWriteClick();
            }
            EXPECT_LE(f.clock.SleptMs() - slept, platform::kWriteCycleBoundMs);
            EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Write failed at offset 0x03: it reads back 0x" +
                                                                     vex::HexByte(held) + ", not 0x5A."});
            EXPECT_EQ(f.Cell(0x03), vex::HexByte(held));
            EXPECT_EQ(f.Main().bench.PageImage[0x03], held);
            EXPECT_EQ(f.board.deviceEeprom.Data()[0x03], held);
        }
    }
}

// A Write to a part that does not answer, where the link gives FF for a
// read nobody answered (the bridge, the MCU) or fails the read (the
// printer port): the write is told failed, and the grid keeps the bytes
// the user typed, so a Write can send them again. So does the cell of an
// Enter that reads back FF.
TEST(IicDevice, AWriteToAPartThatDoesNotAnswerKeepsTheTypedBytes) {
    struct Case {
        const char* name;
        int link;
        bool direct;
        std::string message;
    };
    const Case cases[] = {
        {"USB, direct", vex::kCommUsb, true, "Write failed at offset 0x00: it reads back 0xFF, not 0x11."},
        {"USB, through the MCU", vex::kCommUsb, false, "Write failed at offset 0x00: it reads back 0xFF, not 0x11."},
        {"RS-232, through the MCU", vex::kCommRs232, false,
         "Write failed at offset 0x00: it reads back 0xFF, not 0x11."},
        {"printer port, direct", vex::kCommIic, true,
         "Write failed at offset 0x00: the device did not take the bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(c.link);
        f.SlowParts();
        f.ReadEeprom(c.direct, "0F");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        for (int offset = 0; offset < 16; ++offset) {
            f.Tab().sgIIC->SetCells(offset + 1, 1, vex::HexByte(static_cast<uint8_t>(0x11 * (offset % 15 + 1))));
        }
        const std::vector<uint8_t> typed = f.GridBytes(0x0F);
        {
            const auto lock = f.board.Lock();
            f.board.mcuBus.SetAbsent(0xA0, true);
        }
        f.dialogs.ClearCalls();
        f.Tab().bbIICWriteClick();
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.GridBytes(0x0F), typed);

        // The printer port fails the transfer itself: its Enter puts the
        // cell back as it was before the edit.
        if (c.link == vex::kCommIic) continue;
        f.dialogs.ClearCalls();
        f.Type(0x05, "77\r");
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
        EXPECT_EQ(f.dialogs.Messages(),
                  std::vector<std::string>{"Write failed at offset 0x05: it reads back 0xFF, not 0x77."});
        EXPECT_EQ(f.Cell(0x05), "77");
    }
}

// The link lost in the middle of a Write or an Enter, on parts that take
// their time (DeviceBench::SlowParts): the write is told failed, never
// "  O.K." over bytes that did not all land; the part holds only its own
// bytes or the typed ones, and every cell the typed byte or the part's.
TEST(IicDevice, ALinkLostMidWriteIsToldAndTheCellsHoldOnlyThePartsOrTheTypedBytes) {
    using Lose = void (*)(board::SimBoard&);
    struct Case {
        const char* name;
        int link;
        bool direct;
        bool enter;  // else Write
        Lose lose;
    };
    const Lose boardOffThePort = [](board::SimBoard& b) { b.printerPort.SetBoardConnected(false); };
    const Lose portGone = [](board::SimBoard& b) {
        b.printerPort.SetReadsFailAfter(0);
        b.printerPort.SetBoardConnected(false);
    };
    const Lose bridgeSilent = [](board::SimBoard& b) { testing_support::BridgeRepliesStop(b)(); };
    const Lose bridgeUnplugged = [](board::SimBoard& b) { b.usbBridge.Unplug(); };
    const Lose serialSilent = [](board::SimBoard& b) { b.serialPeer.SetConnected(false); };
    const Case cases[] = {
        {"printer port, through the MCU, Write", vex::kCommIic, false, false, boardOffThePort},
        {"printer port, through the MCU, Enter", vex::kCommIic, false, true, portGone},
        {"printer port, direct, Write", vex::kCommIic, true, false, portGone},
        {"printer port, direct, Enter", vex::kCommIic, true, true, boardOffThePort},
        {"USB, through the MCU, Write", vex::kCommUsb, false, false, bridgeUnplugged},
        {"USB, through the MCU, Enter", vex::kCommUsb, false, true, bridgeSilent},
        {"USB, direct, Write", vex::kCommUsb, true, false, bridgeSilent},
        {"USB, direct, Enter", vex::kCommUsb, true, true, bridgeUnplugged},
        {"RS-232, through the MCU, Write", vex::kCommRs232, false, false, serialSilent},
        {"RS-232, through the MCU, Enter", vex::kCommRs232, false, true, serialSilent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(c.link);
        f.SlowParts();
        f.app.link.SetFrameReplyTimeout(20);  // the silent MCU's replies are not waited for long
        f.ReadEeprom(c.direct, "3F");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        const std::vector<uint8_t> before = f.EepromBytes(0x3F);
        const std::vector<uint8_t> shownBefore = f.GridBytes(0x3F);
        std::vector<uint8_t> typed = shownBefore;
        for (int offset = 0; offset <= 0x3F; ++offset) {
            if (c.enter && offset != 0x13) continue;
            typed[offset] = static_cast<uint8_t>(~before[offset]);
            if (!c.enter) f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, vex::HexByte(typed[offset]));
        }
        // Lost a few transfers in: on the MCU's bus over RS-232 (the frames
        // reach it there), else on the PC's bus.
        bool lost = false;
        {
            const auto lock = f.board.Lock();
            board::I2cBus& bus = c.link == vex::kCommRs232 ? f.board.mcuBus : f.board.pcBus;
            // Through the MCU a write first fetches one byte of the part: 3
            // transfers on the printer port, the select and the 16 fetches of
            // a bridge request, one read on the MCU's bus over RS-232. Over
            // RS-232 an Enter's one transfer after it is the write's: the MCU
            // goes silent once it carried it out, before the read-back.
            const int fetchFirst = c.direct                      ? 0
                                   : c.link == vex::kCommUsb     ? 33
                                   : c.link == vex::kCommRs232   ? 1
                                                                 : 3;
            const int after = fetchFirst + (!c.enter ? 7 : c.link == vex::kCommRs232 ? 0 : 1);
            bus.AtTransaction(after, [&f, &c, &lost] {
                c.lose(f.board);
                lost = true;
            });
        }
        f.dialogs.ClearCalls();
        if (c.enter) {
            f.Type(0x13, vex::HexByte(typed[0x13]) + "\r");
        } else {
            f.Tab().bbIICWriteClick();
        }
        ASSERT_TRUE(lost);
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
        const std::vector<uint8_t> held = f.EepromBytes(0x3F);
        const std::vector<uint8_t> grid = f.GridBytes(0x3F);
        for (int offset = 0; offset <= 0x3F; ++offset) {
            EXPECT_TRUE(held[offset] == before[offset] || held[offset] == typed[offset]) << offset;
            // An Enter not written puts the cell back as it was before the edit.
            EXPECT_TRUE(grid[offset] == typed[offset] || grid[offset] == held[offset] ||
                        (c.enter && grid[offset] == shownBefore[offset]))
                << offset;
        }
    }
}

// A write-protected part behind an MCU that hands back its previous fetch
// while it writes, that fetch FF (a blank byte, read last): FF typed or
// filled in through the MCU reads back as FF at once whether or not the part
// took it. The read-back waits out the write before it trusts an FF, and
// the write is told failed with the part's byte.
TEST(IicDevice, AnFfReadBackRightAfterAWriteThroughTheMcuIsNoProof) {
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommRs232}) {
        for (const bool enter : {true, false}) {
            SCOPED_TRACE(testing_support::CommName(link) + (enter ? ", Enter" : ", Write"));
            DeviceBench f(link);
            f.SlowParts();
            f.board.deviceEeprom.Data()[0x3F] = 0xFF;
            f.board.deviceEeprom.Data()[0x13] = 0x10;
            f.ReadEeprom(false, "3F");
            ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
            f.board.deviceEeprom.SetWriteProtect(true);
            const std::vector<uint8_t> held = f.EepromBytes(0x3F);
            f.dialogs.ClearCalls();
            if (enter) {
                f.Type(0x13, "FF\r");
            } else {
                for (int offset = 0; offset <= 0x3F; ++offset) {
                    f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, "FF");
                }
                f.Tab().bbIICWriteClick();
            }
            EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
            const uint8_t first = enter ? 0x13 : 0x00;
            const std::string told = "Write failed at offset 0x" + vex::HexByte(first) + ": it reads back 0x" +
                                     vex::HexByte(held[first]) + ", not 0xFF.";
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{told});
            EXPECT_EQ(f.Cell(0x13), "10");
            EXPECT_EQ(f.EepromBytes(0x3F), held);
        }
    }
}

// The MCU hands back what it fetched last while it writes (DeviceBench::
// SlowParts). The last byte read, 9C at 0x1F, written where the part holds
// 60 (Enter at 0x13 with its cell selected before the Read, so that no
// other fetch comes between; or Write of 9C over the whole range) reads
// back at once as 9C whether or not the part took it. On a write-protected
// part the write is told failed with the part's byte in the cell, on every
// link through the MCU; a healthy part takes it "  O.K." however long the
// bus takes for each transfer.
TEST(IicDevice, AReadBackEqualToTheMcusPreviousFetchIsNoProof) {
    struct Speed {
        bool writeProtected;
        uint64_t busUs;  // bus time of each transfer on the PC's bus
    };
    const Speed speeds[] = {{true, 0}, {false, 0}, {false, 2000}};
    for (const int link : {vex::kCommIic, vex::kCommDdcci, vex::kCommUsb, vex::kCommRs232}) {
        for (const bool enter : {true, false}) {
            for (const Speed& speed : speeds) {
                SCOPED_TRACE(testing_support::CommName(link) + (enter ? ", Enter" : ", Write") +
                             (speed.writeProtected ? ", write-protected" : ", healthy") + ", " +
                             std::to_string(speed.busUs) + " us a transfer");
                DeviceBench f(link);
                f.SlowParts();
                {
                    const auto lock = f.board.Lock();
                    f.board.deviceEeprom.Data()[0x13] = 0x60;
                    f.board.deviceEeprom.Data()[0x1F] = 0x9C;
                }
                f.Tab().sgIIC->ClickCell(0x13 % 16 + 1, 0x13 / 16 + 1);
                f.ReadEeprom(false, "1F");
                ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
                if (speed.writeProtected) f.board.deviceEeprom.SetWriteProtect(true);
                const std::vector<uint8_t> before = f.EepromBytes(0x1F);
                f.BusTakesTime(speed.busUs);
                f.dialogs.ClearCalls();
                if (enter) {
                    f.Tab().sgIIC->TypeText("9C\r");
                } else {
                    for (int offset = 0; offset <= 0x1F; ++offset) {
                        f.Tab().sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, "9C");
                    }
                    f.Tab().bbIICWriteClick();
                }
                const uint8_t first = enter ? 0x13 : 0x00;
                if (!speed.writeProtected) {
                    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
                    EXPECT_TRUE(f.dialogs.Messages().empty());
                    EXPECT_EQ(f.EepromBytes(0x1F)[first], 0x9C);
                    EXPECT_EQ(f.Cell(first), "9C");
                    continue;
                }
                EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
                EXPECT_EQ(f.dialogs.Messages(),
                          std::vector<std::string>{"Write failed at offset 0x" + vex::HexByte(first) +
                                                   ": it reads back 0x" + vex::HexByte(before[first]) +
                                                   ", not 0x9C."});
                EXPECT_EQ(f.Cell(first), vex::HexByte(before[first]));
                EXPECT_EQ(f.EepromBytes(0x1F), before);
            }
        }
    }
}

// A part that is ready at once: only a write of the byte the MCU fetched
// last before it (here the byte the part already holds) waits out the
// write cycle; any other reads back at once and costs no wait.
TEST(IicDevice, OnlyAWriteOfTheMcusPreviousFetchWaitsTheWriteCycle) {
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommRs232}) {
        SCOPED_TRACE(testing_support::CommName(link));
        DeviceBench f(link);
        f.ReadEeprom(false, "1F");
        ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        const uint8_t held = f.EepromBytes(0x13)[0x13];
        uint64_t slept = f.clock.SleptMs();
        f.Type(0x13, vex::HexByte(static_cast<uint8_t>(~held)) + "\r");
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_EQ(f.clock.SleptMs(), slept) << "another byte";
        slept = f.clock.SleptMs();
        f.Type(0x14, f.Cell(0x14) + "\r");
        EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
        EXPECT_EQ(f.clock.SleptMs() - slept, platform::kLongestWriteCycleMs) << "the byte fetched before";
    }
}

// A blank write-protected EEPROM acknowledges every byte, reads FF and
// keeps it. Where the part answered the read itself (the printer port's
// direct route, also under DDC/CI) that FF is its own, and the cells of a
// failed Write or Enter show it; over the bridge and through the MCU an FF
// may be a read nobody answered, and they keep the bytes typed.
TEST(IicDevice, AfterAFailedWriteTheCellsShowAnFfOnlyWhereThePartAnsweredTheRead) {
    struct Case {
        const char* name;
        int link;
        bool direct;
        bool ffShown;
    };
    const Case cases[] = {
        {"printer port, direct", vex::kCommIic, true, true},
        {"DDC/CI, direct", vex::kCommDdcci, true, true},
        {"USB, direct", vex::kCommUsb, true, false},
        {"printer port, through the MCU", vex::kCommIic, false, false},
        {"USB, through the MCU", vex::kCommUsb, false, false},
    };
    for (const Case& c : cases) {
        for (const bool enter : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (enter ? ", Enter" : ", Write"));
            DeviceBench f(c.link);
            {
                const auto lock = f.board.Lock();
                std::fill(f.board.deviceEeprom.Data().begin(), f.board.deviceEeprom.Data().end(), 0xFF);
            }
            f.ReadEeprom(c.direct, "0F");
            ASSERT_EQ(f.Tab().lbEE->Caption(), "  O.K.");
            f.board.deviceEeprom.SetWriteProtect(true);
            f.dialogs.ClearCalls();
            std::vector<uint8_t> typed(16, 0xFF);
            if (enter) {
                typed[0x03] = 0x5A;
                f.Type(0x03, "5A\r");
            } else {
                for (int offset = 0; offset < 16; ++offset) {
                    typed[offset] = static_cast<uint8_t>(0x11 * (offset % 15 + 1));
                    f.Tab().sgIIC->SetCells(offset + 1, 1, vex::HexByte(typed[offset]));
                }
                f.Tab().bbIICWriteClick();
            }
            EXPECT_EQ(f.Tab().lbEE->Caption(), "  Write failed");
            const uint8_t first = enter ? 0x03 : 0x00;
            EXPECT_EQ(f.dialogs.Messages(),
                      std::vector<std::string>{"Write failed at offset 0x" + vex::HexByte(first) +
                                               ": it reads back 0xFF, not 0x" + vex::HexByte(typed[first]) + "."});
            EXPECT_EQ(f.GridBytes(0x0F), c.ffShown ? std::vector<uint8_t>(16, 0xFF) : typed);
            EXPECT_EQ(f.EepromBytes(0x0F), std::vector<uint8_t>(16, 0xFF));
        }
    }
}

TEST(IicDevice, SendDataNeedsThreeLeadingBytesAndShowsWhatIsReadBack) {
    DeviceBench f;
    auto& edits = f.Tab().Edits;
    edits[0]->SetText("A0");
    edits[1]->SetText("10");
    edits[3]->SetText("55");  // Edit3 empty: two leading bytes
    f.Tab().SendDataClick();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"must assert device and slave address."});
    EXPECT_TRUE(f.Transactions().empty());

    // The EDID EEPROM at 0xA0 of the PC's bus: the eight bytes from the
    // sub-address read back. The write ends in a repeated START, not a STOP,
    // so the part drops it.
    auto& edid = f.board.edidEeprom.Data();
    for (int i = 0; i < 16; ++i) edid[0x10 + i] = static_cast<uint8_t>(0x30 + i);
    edits[2]->SetText("AB");
    f.Tab().SendDataClick();
    EXPECT_EQ(f.board.pcBus.LogText().rfind("S @A0+ 10+ AB+ 55+ Sr @A0+ 10+ Sr @A1+", 0), 0u)
        << "START-only write, then the read's START is a repeated START";
    EXPECT_EQ(edid[0x10], 0x30);
    EXPECT_EQ(edid[0x11], 0x31);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(edits[8 + k]->Text(), vex::HexByte(edid[0x10 + k]));

    EXPECT_EQ(f.Tab().lbEE->Caption(), "  O.K.");

    // A device that does not answer, or a bridge that is gone: no reply is
    // shown, neither the earlier one nor invented bytes, and the status
    // says the read failed.
    edits[0]->SetText("C8");
    f.Tab().SendDataClick();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(edits[8 + k]->Text(), "");
    EXPECT_EQ(f.Tab().lbEE->Caption(), "  Read failed");

    DeviceBench usb(vex::kCommUsb);
    usb.board.SetLinkConnected(board::SimBoard::Link::Usb, false);
    for (int k = 0; k < 8; ++k) usb.Tab().Edits[static_cast<size_t>(k)]->SetText(k < 3 ? "A0" : "");
    usb.Tab().Edits[8]->SetText("77");
    usb.Tab().SendDataClick();
    EXPECT_EQ(usb.Tab().Edits[8]->Text(), "");
    EXPECT_EQ(usb.Tab().lbEE->Caption(), "  Read failed");
}

TEST(IicDevice, TheSavedDeviceFileHoldsTheDevicesBytesAfterSelectingAndEditing) {
    DeviceBench f;
    f.Tab().bbIICReadClick();
    f.Type(0x21, "99\r");
    f.Tab().sgIIC->ClickCell(3, 3);
    f.Tab().sgIIC->ClickCell(8, 9);
    const std::filesystem::path file = f.systemFolder / "device.ksx";
    f.dialogs.AnswerSaveFile(file.string());
    f.Main().tlSave->Click();
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto& eeprom = f.board.deviceEeprom.Data();
    EXPECT_EQ(saved, std::string(eeprom.begin(), eeprom.end()));
    EXPECT_EQ(eeprom[0x21], 0x99);
}

}  // namespace
