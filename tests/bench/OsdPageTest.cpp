// The "OSD  Function" tab on the simulated board: the draw of a window's
// record and the raw write, over the printer port, USB and RS-232.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tools/OsdPage.h"
#include "ui/Keys.h"

namespace {

using testing_support::LinkFailure;
using testing_support::MidRunFault;
using testing_support::MainWindowBench;
using vex::kCommIic;
using vex::kCommRs232;
using vex::kCommUsb;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;
using Frame = board::McuSerialPeer::Frame;

// This fixture gives the tests the OSD tab of the benched main window and the simulated scaler's
// log of register writes.
struct OsdBench : MainWindowBench {
    vex::OsdPage& Osd() { return *Main().osd; }

    // Window 7 with fields whose bytes all differ.
    void FillWindow7() {
        vex::OsdPage& p = Osd();
        Pick(*p.cbWindows, 7);
        // 2100 is above the position limit, so the draw also goes through the clamp to 2047.
        p.edRowStart->SetText("2100");
        p.edColStart->SetText("9");
        p.edRowEnd->SetText("10");
        p.edColEnd->SetText("100");
        p.cbWidth->SetItemIndex(7);
        p.cbShadowC->SetItemIndex(3);
        p.cbBorderC->SetItemIndex(5);
        p.rgRG->SetItemIndex(1);
        p.rgBGEnable->SetItemIndex(1);
        p.cbGradLevel->SetItemIndex(2);
        p.cbGLevel->SetItemIndex(1);
        p.cbWindowC->SetItemIndex(2);
        p.rgGFunc->SetItemIndex(1);
        p.cbWinType->SetItemIndex(7);
        p.rgWinEnable->SetItemIndex(1);
    }

    // These are the (register, value) pairs that the simulated scaler took, in order.
    RegisterWrites Writes() const { return board.scaler.Writes(); }
};

// Entry by entry: bytes 0, 1, 2 with the address high bytes 0x01, 0x41,
// 0x81 and the address low bytes 28 to 31; entry 3 without byte 0.
const std::vector<std::array<uint8_t, 3>> kWindow7Writes = {
    {0x01, 0x1C, 0x38}, {0x41, 0x1C, 0x35}, {0x81, 0x1C, 0x91}, {0x01, 0x1D, 0xFC}, {0x41, 0x1D, 0x3F},
    {0x81, 0x1D, 0x01}, {0x01, 0x1E, 0x28}, {0x41, 0x1E, 0x80}, {0x81, 0x1E, 0x0C}, {0x41, 0x1F, 0x12},
    {0x81, 0x1F, 0x4F},
};
// Bytes 0, 1 and 2 of each of the four entries. Entry 3's byte 0 is never written and shows as
// 0x00.
constexpr const char* kWindow7Text = "Factor: 0x38 0x35 0x91 0xFC 0x3F 0x01 0x28 0x80 0x0C 0x00 0x12 0x4F";

// Each record write becomes three port writes: 0x90 takes the address high byte, 0x91 the low
// byte, and 0x92 the data. Eleven record writes thus make 33 register writes.
RegisterWrites PortWrites(const std::vector<std::array<uint8_t, 3>>& writes) {
    RegisterWrites ports;
    for (const auto& w : writes) {
        ports.insert(ports.end(), {{0x90, w[0]}, {0x91, w[1]}, {0x92, w[2]}});
    }
    return ports;
}

TEST(OsdPage, DrawWritesTheRecordInOrderAfterTwoHaltsAndShowsIt) {
    for (const int link : {kCommIic, kCommUsb}) {
        SCOPED_TRACE(link);
        OsdBench f;
        vex::SetCommType(f.app.link, link);
        f.FillWindow7();
        // Clearing the logs here drops the traffic from filling the fields, so only the draw's
        // traffic is compared.
        f.ClearLogs();
        f.Osd().bbDraw->Click();
        EXPECT_EQ(f.Writes(), PortWrites(kWindow7Writes));
        EXPECT_EQ(f.Osd().lbCR->Caption(), kWindow7Text);
        if (link == kCommIic) {
            const auto transactions = f.Transactions();
            ASSERT_GE(transactions.size(), 2u);
            // Each halt is one bus transaction to the device at 6A carrying 80 01, and both halts
            // come before any register write.
            EXPECT_EQ(transactions[0], "S @6A+ 80+ 01+ P");
            EXPECT_EQ(transactions[1], "S @6A+ 80+ 01+ P");
            // This comes to 2 + 2·33 = 68 transactions for the eleven record writes.
            EXPECT_EQ(transactions.size(), 2u + 2u * 33u) << "two halts, then two transfers per register";
        }
        EXPECT_TRUE(f.dialogs.Calls().empty());
    }
}

TEST(OsdPage, DrawOverRs232SendsFramesOnTheOpenPort) {
    OsdBench f;
    vex::SetCommType(f.app.link, kCommRs232);
    f.FillWindow7();
    f.ClearLogs();
    f.Osd().bbDraw->Click();
    // Over RS-232 the two halts are frames 5A 01 02 03 04. Each port write then becomes 5D 74, the
    // register, the value and 00.
    std::vector<Frame> expected = {{0x5A, 0x01, 0x02, 0x03, 0x04}, {0x5A, 0x01, 0x02, 0x03, 0x04}};
    for (const auto& [reg, value] : PortWrites(kWindow7Writes)) expected.push_back({0x5D, 0x74, reg, value, 0x00});
    // Frames arrive on the serial peer asynchronously, so the test waits for the full count before
    // comparing.
    ASSERT_TRUE(f.board.serialPeer.WaitForFrames(expected.size(), std::chrono::seconds(5)));
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), expected);
    EXPECT_EQ(f.Writes(), PortWrites(kWindow7Writes));
    EXPECT_EQ(f.Osd().lbCR->Caption(), kWindow7Text);
}

// A port that does not open sends no frame: the draw shows no record and
// says it stopped after the port's own box, and the raw write that follows
// on the right port is all the MCU receives.
TEST(OsdPage, APortThatDoesNotOpenSendsNoFrame) {
    OsdBench f;
    vex::SetCommType(f.app.link, kCommRs232);
    f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1);
    f.FillWindow7();
    f.Osd().bbDraw->Click();
    ASSERT_FALSE(f.dialogs.Calls().empty());
    EXPECT_EQ(f.dialogs.Calls().front().caption, "Comm Error");
    EXPECT_EQ(f.dialogs.Messages().back(), "Draw stopped: the serial port could not be opened.");
    EXPECT_EQ(f.Osd().lbCR->Caption(), "Factor:");

    f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(0);
    f.Osd().edRow->SetText("01");
    f.Osd().edCol->SetText("02");
    f.Osd().edData->SetText("03");
    f.Osd().bbWrite->Click();
    // The logs were not cleared after the failed draw, so this list also shows that the draw sent
    // nothing. The raw write itself sends the two halts and then three frames.
    const std::vector<Frame> expected = {{0x5A, 0x01, 0x02, 0x03, 0x04}, {0x5A, 0x01, 0x02, 0x03, 0x04},
                                         {0x5D, 0x74, 0x90, 0x01, 0x00}, {0x5D, 0x74, 0x91, 0x02, 0x00},
                                         {0x5D, 0x74, 0x92, 0x03, 0x00}};
    ASSERT_TRUE(f.board.serialPeer.WaitForFrames(expected.size(), std::chrono::seconds(5)));
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), expected);
}

TEST(OsdPage, APositionThatIsNotANumberStopsTheDrawBeforeTheBus) {
    const struct {
        ui::Edit* vex::OsdPage::*field;
        const char* text;
    } cases[] = {{&vex::OsdPage::edRowStart, "abc"}, {&vex::OsdPage::edColEnd, ""}, {&vex::OsdPage::edRowEnd, "0x10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OsdBench f;
        (f.Osd().*c.field)->SetText(c.text);
        f.Osd().bbDraw->Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{std::string("'") + c.text + "' is not a valid integer value"});
        EXPECT_TRUE(f.Transactions().empty());
        EXPECT_EQ(f.Osd().lbCR->Caption(), "Factor:");
    }
}

TEST(OsdPage, RawWriteTakesTheFirstTwoHexCharactersOfEachFieldOnClickOrEnter) {
    OsdBench f;
    vex::OsdPage& p = f.Osd();
    // Each field keeps its first two characters as hex: "1a2" gives 0x1A, "f" gives 0x0F, and "C3"
    // gives 0xC3.
    p.edRow->SetText("1a2");
    p.edCol->SetText("f");
    p.edData->SetText("C3");
    p.bbWrite->Click();
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x90, 0x1A}, {0x91, 0x0F}, {0x92, 0xC3}}));

    for (ui::Edit* field : {p.edRow, p.edCol, p.edData}) {
        f.ClearLogs();
        // The size is marked before the keys, so that only the writes each key causes are counted.
        const size_t mark = f.Writes().size();
        ui::SendKey(*field, Qt::Key_A);
        EXPECT_EQ(f.Writes().size(), mark) << "only Enter writes";
        ui::SendKey(*field, Qt::Key_Return);
        EXPECT_EQ(f.Writes().size(), mark + 3);
    }
}

TEST(OsdPage, WindowsOneToFourHaveNoGradientControls) {
    OsdBench f;
    vex::OsdPage& p = f.Osd();
    const std::vector<QWidget*> gradient = {p.rgRG,       p.rgGG,       p.rgBG,       p.rgGFunc,  p.rgGDir,
                                            p.rgRGEnable, p.rgGGEnable, p.rgBGEnable, p.cbGLevel, p.cbGradLevel};
    for (int window = 0; window < 8; ++window) {
        OsdBench::Pick(*p.cbWindows, window);
        // The gradient controls are enabled only for window 0 and windows 5 to 7.
        const bool enabled = window == 0 || window >= 5;
        for (QWidget* control : gradient) EXPECT_EQ(control->isEnabled(), enabled) << "window " << window;
    }
    EXPECT_TRUE(p.rgShadow->isEnabled());
    EXPECT_TRUE(f.Transactions().empty()) << "the choice touches no bus";
}

// A port write the link reports as failed stops the draw or raw write there
// and is told; the record label then shows no record as written.
TEST(OsdPage, AFailedWriteStopsTheDrawAndShowsNoRecord) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        bool draw;
        std::string message;  // empty: the link went mid-run, at a place the test does not pin
        size_t writesAtMost;  // port writes the scaler took
    };
    // A mid-run fault on IIC can stop the draw after at most two record writes' worth of port
    // writes, which is 6. A cut link stops the draw before any write.
    const Case cases[] = {
        {"draw, debug slave gone at the second data byte", kCommIic,
         LinkFailure::At(MidRunFault::DebugSlaveGone, 0x92, 2), true, "", 6},
        {"draw, bridge unplugged", kCommUsb, LinkFailure::Cut(Link::Usb), true,
         "Draw stopped: writing register 0x90 failed.", 0},
        {"raw write, board off the printer port", kCommIic, LinkFailure::Cut(Link::PrinterPort), false,
         "Write stopped: writing register 0x90 failed.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsdBench f;
        vex::SetCommType(f.app.link, c.link);
        f.FillWindow7();
        // The raw fields get valid text, so the raw-write case fails only on the link.
        for (ui::Edit* raw : {f.Osd().edRow, f.Osd().edCol, f.Osd().edData}) raw->SetText("01");
        f.ClearLogs();
        // The fault starts after the setup and the log clear, so filling the fields still ran on a
        // working link.
        const auto fault = c.failure.Start(f.board);
        (c.draw ? f.Osd().bbDraw : f.Osd().bbWrite)->Click();
        // An empty message accepts any stopped message, because the place of a mid-run fault is
        // not fixed.
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), c.message);
        EXPECT_LE(f.Writes().size(), c.writesAtMost);
        EXPECT_EQ(f.Osd().lbCR->Caption(), "Factor:");
    }
}

}  // namespace
