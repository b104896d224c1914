#include "probe/RegisterDebugWindow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/Ksx7310DebugModel.h"
#include "board/PlqDebugPort.h"
#include "board/SampleEdid.h"
#include "board/SimBoard.h"
#include "probe/Debug830Window.h"
#include "probe/DebugWindowProtocol.h"
#include "probe/HelpWindow.h"
#include "probe/KSX7310DebugWindow.h"
#include "probe/MainWindow.h"
#include "probe/ProbeProgram.h"
#include "probe/SimulatedProbeBoard.h"
#include "probe/ValueTransfer.h"
#include "tests/probe/PinBench.h"
#include "platform/SharedPort.h"
#include "tests/probe/ProbeProgramBench.h"
#include "tests/support/ActionTime.h"
#include "tests/support/PortHolder.h"
#include "tests/support/TempFolder.h"
#include "ui/RadioButton.h"
#include "tests/support/TestDialogs.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/MenuBar.h"
#include "ui/StatusBar.h"
#include "ui/TypingLimitEdit.h"

namespace probe {
namespace {

// A program on the simulated wiring with the simulated KSX7310 at 0xA0 and
// the PLQ debug port at 0x74, and its own item tables.
struct DebugWindowFixture : probe_test::ProbeProgramBench {
    DebugWindowFixture() : ProbeProgramBench({"Initial.csv", "InitPort.csv"}) {
        bench.bus.Detach(0xA0);
        bench.bus.Attach(0xA0, &ksx);
        bench.bus.Attach(0x74, &plq);
        plq.MapReadTarget(0x6A, 0x6E);
        plq.MapReadTarget(0x8A, 0x8B);
        program.ShowStartWindow();
        Items& items = program.Items;
        items.KsxDebugItemLast = 4;
        items.KsxDebugItems[0] = {"All", 0, 0, 255};
        items.KsxDebugItems[1] = {"Forty", 0, 0, 39};
        items.KsxDebugItems[2] = {"TwentySix", 0, 0, 25};
        items.KsxDebugItems[3] = {"FortyEight", 0, 0, 47};
        items.KsxDebugItems[4] = {"High", 0, 0x10, 3};
        items.PlqDebugItemLast = 1;
        items.PlqDebugItems[0] = {"OSD", 0x6A, 0x6E, 0, 15};
        items.PlqDebugItems[1] = {"ADC", 0x8A, 0x8B, 0x10, 3};
    }
    // The program outlives the devices: they leave the bus first.
    ~DebugWindowFixture() {
        bench.bus.Detach(0xA0);
        bench.bus.Detach(0x74);
    }
    using Items = DebugItemTables;

    KSX7310Debug& Ksx() {
        program.ShowWorkingWindow(WorkingWindowKind::KSX7310Debug);
        return static_cast<KSX7310Debug&>(*program.WorkingWindow());
    }
    Debug830& Plq() {
        program.ShowWorkingWindow(WorkingWindowKind::Debug830);
        return static_cast<Debug830&>(*program.WorkingWindow());
    }
    static void Choose(RegisterDebugWindow& w, int item) {
        w.Combo1->SetItemIndex(item);
        w.Combo1_Click();
    }
    static void Press(QWidget* widget, Qt::Key key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }
    static void Focus(QWidget* widget, bool in) {
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(widget, &event);
    }
    static std::vector<bool> Bits(RegisterDebugWindow& w) {
        std::vector<bool> bits;
        for (int b = 7; b >= 0; --b) bits.push_back(w.Check1[static_cast<size_t>(b)]->checkState() == Qt::Checked);
        return bits;
    }
    // Every bit box neither ticked nor unticked: no value.
    static bool NoBits(RegisterDebugWindow& w) {
        for (auto* box : w.Check1) {
            if (box->checkState() != Qt::PartiallyChecked) return false;
        }
        return true;
    }
    void Reset() {
        bench.bus.ClearLog();
        bench.trace.clear();
    }

    board::Ksx7310DebugModel ksx;
    board::PlqDebugPort plq;
};

TEST(RegisterDebugWindowTest, OpensWithEveryCellShownAndItsStartTexts) {
    for (bool ksxWindow : {true, false}) {
        DebugWindowFixture f;
        RegisterDebugWindow& w = ksxWindow ? static_cast<RegisterDebugWindow&>(f.Ksx()) : f.Plq();
        EXPECT_EQ(w.Caption(), ksxWindow ? "Debug KSX7310" : "Debug PLQ830 PLQ840");
        EXPECT_EQ(w.Combo1->Items().size(), ksxWindow ? 5u : 2u);
        EXPECT_EQ(w.Combo1->ItemIndex(), 0);
        for (auto* cell : w.Text8) {
            EXPECT_EQ(cell->Text(), "00");
            EXPECT_TRUE(cell->Visible());
        }
        for (auto* header : w.Label6) EXPECT_TRUE(header->Visible());
        EXPECT_EQ(w.Label6[1]->Caption(), "00");
        EXPECT_EQ(w.Label6[32]->Caption(), "0F");
        EXPECT_EQ(w.Text1->Text(), "00");
        EXPECT_EQ(w.Text2->Text(), "0");
        EXPECT_EQ(w.Text3->Text(), "0");
        EXPECT_EQ(DebugWindowFixture::Bits(w), std::vector<bool>(8, false));
        EXPECT_EQ(w.StatusBar1->PanelText(0), "Notice:Please Into Debug mode first! Press: STOP");
        EXPECT_EQ(w.StatusBar1->PanelText(1), "Bench Desk V3.80");
        EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");
        EXPECT_TRUE(w.btStop->Enabled() && w.btLoop->Enabled());
        EXPECT_EQ(w.vFile->Caption(), "File");
        EXPECT_EQ(w.vExit->Caption(), "Exit");
        EXPECT_EQ(w.vAbout->Caption(), "About");
        EXPECT_TRUE(f.bench.bus.Log().empty());
    }
}

TEST(RegisterDebugWindowTest, ItemChangeShowsTheItemsCellsAndRowHeaders) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    const struct {
        int item;
        int lastCell;
        int lastRow;
    } cases[] = {{1, 39, 2}, {2, 25, 1}, {3, 47, 2}, {0, 255, 15}, {4, 3, 0}};
    for (const auto& c : cases) {
        DebugWindowFixture::Choose(w, c.item);
        EXPECT_EQ(f.program.KsxItemIndex, c.item);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(w.Text8[static_cast<size_t>(k)]->Visible(), k <= c.lastCell) << k;
        for (int r = 0; r < 16; ++r) EXPECT_EQ(w.Label6[static_cast<size_t>(17 + r)]->Visible(), r <= c.lastRow) << r;
    }
    // Picking the item already chosen changes nothing.
    w.Text8[200]->SetVisible(true);
    DebugWindowFixture::Choose(w, 4);
    EXPECT_TRUE(w.Text8[200]->Visible());
    EXPECT_TRUE(f.bench.bus.Log().empty());
}

TEST(RegisterDebugWindowTest, ValueDisplaysFollowEachOther) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    using F = DebugWindowFixture;
    const std::vector<bool> all(8, true), none(8, false);

    F::Focus(w.Text2, true);
    w.Text2->SetText("");
    F::Press(w.Text2, Qt::Key_Left);
    EXPECT_EQ(w.Text2->Text(), "255");
    EXPECT_EQ(w.Text3->Text(), "FF");
    EXPECT_EQ(F::Bits(w), all);

    F::Focus(w.Text3, true);
    F::Press(w.Text3, Qt::Key_Right);
    EXPECT_EQ(w.Text3->Text(), "0");
    EXPECT_EQ(w.Text2->Text(), "0");
    EXPECT_EQ(F::Bits(w), none);

    w.Text2->SetText("300");
    F::Press(w.Text2, Qt::Key_Right);
    EXPECT_EQ(w.Text2->Text(), "301");
    EXPECT_EQ(w.Text3->Text(), "12D");
    EXPECT_EQ(F::Bits(w), (std::vector<bool>{false, false, true, false, true, true, false, true}));

    w.Text2->SetText("007");
    F::Focus(w.Text2, false);
    EXPECT_EQ(w.Text2->Text(), "7");
    EXPECT_EQ(w.Text3->Text(), "7");

    // Ticking boxes counts only once a bit box has the focus.
    F::Focus(w.Check1[0], true);
    EXPECT_TRUE(f.program.CheckBoxFocus);
    for (int b = 1; b < 7; ++b) w.Check1[static_cast<size_t>(b)]->SetChecked(false);
    w.Check1[0]->SetChecked(true);
    w.Check1[7]->SetChecked(true);
    EXPECT_EQ(w.Text2->Text(), "129");
    EXPECT_EQ(w.Text3->Text(), "81");
    F::Focus(w.Text3, true);
    EXPECT_FALSE(f.program.CheckBoxFocus);
    w.Check1[7]->SetChecked(false);
    EXPECT_EQ(w.Text2->Text(), "129");
}

TEST(RegisterDebugWindowTest, KeyFiltersKeepTheBoxesToTheirDigits) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    using F = DebugWindowFixture;
    const struct {
        ui::TypingLimitEdit* box;
        const char* typed;
        const char* shown;
    } cases[] = {{w.Text1, "a9g-", "A9"}, {w.Text3, "fZ", "F"}, {w.Text2, "1a2-34", "123"}, {w.Text8[0], "x7?", "x7"}};
    for (const auto& c : cases) {
        c.box->SetText("");
        for (const char* p = c.typed; *p != '\0'; ++p) F::Press(c.box, Qt::Key_unknown, QString(QChar(*p)));
        EXPECT_EQ(c.box->Text(), c.shown) << c.typed;
    }
    w.Text1->SetText("1");
    F::Press(w.Text1, Qt::Key_Backspace, "\b");
    EXPECT_EQ(w.Text1->Text(), "1");
}

TEST(RegisterDebugWindowTest, KsxSingleReadAndWriteTalkToTheSimulatedMcu) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    DebugWindowFixture::Choose(w, 2);  // item code 3
    f.ksx.SetRegister(3, 0x10, 0xA7);
    f.Reset();
    w.Text1->SetText("10");
    w.btRead[0]->Click();
    EXPECT_EQ(w.Text2->Text(), "167");
    EXPECT_EQ(w.Text3->Text(), "A7");
    EXPECT_EQ(f.bench.bus.Transactions(),
              (std::vector<std::string>{"S @A0+ 00+ 03+ 00+ 10+ P", "S @A0+ 0A+ Sr @A1+ rA7- P"}));

    f.Reset();
    w.Text3->SetText("3C");
    w.btWrite[0]->Click();
    EXPECT_EQ(f.bench.bus.Transactions(), std::vector<std::string>{"S @A0+ 00+ 03+ 01+ 10+ 3C+ P"});
    EXPECT_EQ(f.ksx.Register(3, 0x10), 0x3C);

    // A hex box above FF sends nothing.
    f.Reset();
    w.Text3->SetText("12D");
    w.btWrite[0]->Click();
    EXPECT_TRUE(f.bench.bus.Log().empty());
    EXPECT_EQ(w.StatusBar1->PanelText(0), "Value out of range (00-FF): not sent");

    // No device, or a port whose reads fail in the answer: no value (not
    // the last one read), a notice, no message box; Write has nothing to send.
    for (const bool absent : {true, false}) {
        f.Reset();
        w.Text3->SetText("A7");
        w.Text2->SetText("167");
        f.bench.bus.SetAbsent(0xA0, absent);
        f.bench.wiring.SetReadsFailAfter(absent ? std::nullopt : std::optional<int>(250));
        w.btRead[0]->Click();
        EXPECT_EQ(w.Text3->Text(), "--") << absent;
        EXPECT_EQ(w.Text2->Text(), "--");
        EXPECT_TRUE(DebugWindowFixture::NoBits(w));
        EXPECT_EQ(w.StatusBar1->PanelText(0), "Read failed at Sub Addr 10: no value");
        f.bench.bus.SetAbsent(0xA0, false);
        f.bench.wiring.SetReadsFailAfter(std::nullopt);
        f.Reset();
        w.btWrite[0]->Click();
        EXPECT_TRUE(f.bench.bus.Log().empty());
        EXPECT_EQ(w.StatusBar1->PanelText(0), "No value to write (--): not sent");
    }
    EXPECT_TRUE(f.dialogs.Calls().empty());
    // Leaving the box keeps "--"; the next good read shows the value and
    // the start notice again.
    DebugWindowFixture::Focus(w.Text3, false);
    EXPECT_EQ(w.Text3->Text(), "--");
    w.btRead[0]->Click();
    EXPECT_EQ(w.Text3->Text(), "3C");
    EXPECT_EQ(w.StatusBar1->PanelText(0), "Notice:Please Into Debug mode first! Press: STOP");
}

TEST(RegisterDebugWindowTest, StopAndLoopSwitchTheMcuAndEachOthersButton) {
    DebugWindowFixture f;
    KSX7310Debug& k = f.Ksx();
    k.btStop->Click();
    EXPECT_TRUE(f.ksx.InDebugMode());
    EXPECT_FALSE(k.btStop->Enabled());
    EXPECT_TRUE(k.btLoop->Enabled());
    k.btLoop->Click();
    EXPECT_FALSE(f.ksx.InDebugMode());
    EXPECT_TRUE(k.btStop->Enabled());
    EXPECT_FALSE(k.btLoop->Enabled());

    Debug830& p = f.Plq();
    p.btStop->Click();
    EXPECT_TRUE(f.plq.InDebugMode());
    p.btLoop->Click();
    EXPECT_FALSE(f.plq.InDebugMode());
}

TEST(RegisterDebugWindowTest, ReadAllFillsTheCellsBetweenBusyAndIdle) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    DebugWindowFixture::Choose(w, 4);  // start 0x10, last index 3
    for (int j = 0; j < 4; ++j) f.ksx.SetRegister(5, 0x10 + j, static_cast<uint8_t>(0xB0 + j));
    f.Reset();
    w.btRead[1]->Click();
    EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");
    for (int j = 0; j < 4; ++j) EXPECT_EQ(w.Text8[static_cast<size_t>(j)]->Text(), platform::HexByte(0xB0 + j));
    EXPECT_EQ(w.Text8[4]->Text(), "00");
    const auto transactions = f.bench.bus.Transactions();
    ASSERT_EQ(transactions.size(), 8u);
    EXPECT_EQ(transactions[0], "S @A0+ 00+ 05+ 00+ 10+ P");
    EXPECT_EQ(transactions[6], "S @A0+ 00+ 05+ 00+ 13+ P");

    // Write All sends cell j to start + j.
    f.Reset();
    w.Text8[2]->SetText("5");
    w.btWrite[1]->Click();
    EXPECT_EQ(f.bench.bus.Transactions().size(), 4u);
    EXPECT_EQ(f.ksx.Register(5, 0x12), 0x05);
    EXPECT_EQ(f.bench.bus.Transactions()[3], "S @A0+ 00+ 05+ 01+ 13+ B3+ P");
}

// ddcprobe beside a program that holds the printer port (vexbench reading
// a page): every command of the debug window ends at its refused claim, told
// within a second of the claim's bound by the port's box alone, even Read
// All and Write All in the KSX7310 window, which go on past a register that
// failed. Nothing is sent and the MCU is as it was, so the window shows
// nothing of it: no "--", no notice, the value boxes, bits, cells and
// buttons as they were. Once the port is let go Read All reads.
TEST(RegisterDebugWindowTest, EveryCommandBesideAHolderIsToldByThePortAloneAndSendsNothing) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    DebugWindowFixture::Choose(w, 4);
    for (int j = 0; j < 4; ++j) f.ksx.SetRegister(5, 0x10 + j, static_cast<uint8_t>(0xB0 + j));
    w.btRead[1]->Click();
    ASSERT_EQ(w.Text8[3]->Text(), "B3");
    w.Text1->SetText("11");
    w.btRead[0]->Click();
    ASSERT_EQ(w.Text3->Text(), "B1");
    w.btStop->Click();
    ASSERT_TRUE(f.ksx.InDebugMode());
    const auto shown = [&w] {
        std::vector<std::string> texts{w.StatusBar1->PanelText(0), w.StatusBar1->PanelText(2), w.Text2->Text(),
                                       w.Text3->Text(), w.btStop->Enabled() ? "Stop" : "", w.btLoop->Enabled() ? "Loop" : ""};
        for (int j = 0; j < 4; ++j) texts.push_back(w.Text8[static_cast<size_t>(j)]->Text());
        for (bool bit : DebugWindowFixture::Bits(w)) texts.push_back(bit ? "1" : "0");
        return texts;
    };
    const std::vector<std::string> before = shown();
    const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
    f.bench.wiring.ShareClaimsThrough(lock);
    testing_support::PortHolder other(lock);
    ASSERT_TRUE(other.Holding());
    struct Command {
        const char* name;
        std::function<void()> press;
    };
    const Command commands[] = {
        {"Loop", [&w] { w.btLoop->Click(); }},
        {"Read", [&w] { w.btRead[0]->Click(); }},
        {"Write", [&w] { w.btWrite[0]->Click(); }},
        {"Write All", [&w] { w.btWrite[1]->Click(); }},
        {"Read All", [&w] { w.btRead[1]->Click(); }},
        {"a cell's arrow key", [&w] { DebugWindowFixture::Press(w.Text8[3], Qt::Key_Right); }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        f.Reset();
        f.dialogs.ClearCalls();
        testing_support::ActionTime time(f.bench.clock);
        command.press();
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("of the simulated board")});
        EXPECT_EQ(f.bench.Count('W') + f.bench.Count('R'), 0) << "nothing sent";
        EXPECT_TRUE(f.bench.bus.Log().empty());
        EXPECT_EQ(shown(), before);
    }
    EXPECT_TRUE(f.ksx.InDebugMode());
    EXPECT_EQ(f.ksx.Register(5, 0x13), 0xB3);

    other.Release();
    f.dialogs.ClearCalls();
    f.ksx.SetRegister(5, 0x13, 0xC3);
    w.btRead[1]->Click();
    EXPECT_EQ(w.Text8[3]->Text(), "C3");
    EXPECT_TRUE(f.dialogs.Calls().empty());
    EXPECT_EQ(f.bench.wiring.UnclaimedAccesses(), 0);
}

TEST(RegisterDebugWindowTest, BusyStatusShowsWhileTheGridIsRead) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    DebugWindowFixture::Choose(w, 4);
    // The bus sees the window's status as each cell is read.
    std::vector<std::string> seen;
    struct Watcher : board::I2cDevice {
        std::function<void()> onBegin;
        bool Begin(bool) override {
            onBegin();
            return false;
        }
        bool Write(uint8_t) override { return false; }
        uint8_t Read() override { return 0xFF; }
    } watcher;
    watcher.onBegin = [&] { seen.push_back(w.StatusBar1->PanelText(2)); };
    f.bench.bus.Detach(0xA0);
    f.bench.bus.Attach(0xA0, &watcher);
    w.btRead[1]->Click();
    ASSERT_FALSE(seen.empty());
    for (const auto& state : seen) EXPECT_EQ(state, "Busy Status");
    EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");
    f.bench.bus.Detach(0xA0);
}

TEST(RegisterDebugWindowTest, GridCellsStepWithTheArrowsAndWriteAtOnce) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    using F = DebugWindowFixture;
    F::Choose(w, 4);  // start 0x10
    ui::TypingLimitEdit* cell = w.Text8[1];
    cell->SetText("");
    F::Focus(cell, false);
    EXPECT_EQ(cell->Text(), "00");
    cell->SetText("7");
    F::Focus(cell, false);
    EXPECT_EQ(cell->Text(), "7");
    f.Reset();
    F::Press(cell, Qt::Key_Right);
    EXPECT_EQ(cell->Text(), "08");
    EXPECT_EQ(f.bench.bus.Transactions(), std::vector<std::string>{"S @A0+ 00+ 05+ 01+ 11+ 08+ P"});
    EXPECT_EQ(f.ksx.Register(5, 0x11), 8);
    cell->SetText("00");
    F::Press(cell, Qt::Key_Left);
    EXPECT_EQ(cell->Text(), "FF");
    EXPECT_EQ(f.ksx.Register(5, 0x11), 0xFF);
}

TEST(RegisterDebugWindowTest, PlqWindowUsesTheItemsTargetsAndPauses) {
    DebugWindowFixture f;
    Debug830& w = f.Plq();
    DebugWindowFixture::Choose(w, 1);  // read 0x8A, write 0x8B, start 0x10
    EXPECT_EQ(f.program.PlqItemIndex, 1);
    f.plq.SetRegister(0x8B, 0x05, 0x42);
    f.Reset();
    w.Text1->SetText("05");
    w.btRead[0]->Click();
    EXPECT_EQ(w.Text3->Text(), "42");
    EXPECT_EQ(f.bench.bus.Transactions(), (std::vector<std::string>{"S @74+ 8A+ P", "S @74+ 05+ P", "S @75+ r42- P"}));

    f.Reset();
    w.Text3->SetText("3C");
    w.btWrite[0]->Click();
    EXPECT_EQ(f.bench.bus.Transactions(), (std::vector<std::string>{"S @74+ 8B+ P", "S @74+ 05+ P", "S @74+ 3C+ P"}));
    EXPECT_EQ(f.plq.Register(0x8B, 0x05), 0x3C);

    for (int j = 0; j < 4; ++j) f.plq.SetRegister(0x8B, static_cast<uint8_t>(0x10 + j), static_cast<uint8_t>(j + 1));
    w.btRead[1]->Click();
    for (int j = 0; j < 4; ++j) EXPECT_EQ(w.Text8[static_cast<size_t>(j)]->Text(), std::string("0").append(std::to_string(j + 1)));
    DebugWindowFixture::Press(w.Text8[3], Qt::Key_Right);
    EXPECT_EQ(f.plq.Register(0x8B, 0x13), 5);

    // No item selected: nothing is sent.
    f.Reset();
    w.Combo1->SetItemIndex(-1);
    w.btRead[0]->Click();
    w.btWrite[0]->Click();
    w.btRead[1]->Click();
    w.btWrite[1]->Click();
    DebugWindowFixture::Press(w.Text8[0], Qt::Key_Right);
    EXPECT_TRUE(f.bench.bus.Log().empty());
}

// Two ways a command does not reach the MCU: it does not answer, or the
// port's reads fail (the acknowledges cannot be read).
struct DeadLink {
    const char* name;
    bool absent;
};
constexpr DeadLink kDeadLinks[] = {{"MCU not answering", true}, {"port reads failing", false}};

void Strike(DebugWindowFixture& f, const DeadLink& dead, uint8_t device, bool on) {
    if (dead.absent) {
        f.bench.bus.SetAbsent(device, on);
    } else {
        f.bench.wiring.SetReadsFailAfter(on ? std::optional<int>(0) : std::nullopt);
    }
}

// Stop, Loop, Write and Write All on a dead link: each is told in the
// notice panel, the buttons stay as the last delivered command left them,
// the value boxes keep their value, and the PLQ window's Write All sends
// nothing after the register that failed. Once the link is back the commands go through and
// the notice returns to the start notice.
TEST(RegisterDebugWindowTest, CommandsNotDeliveredAreToldAndChangeNothing) {
    for (const bool ksxWindow : {true, false}) {
        for (const DeadLink& dead : kDeadLinks) {
            SCOPED_TRACE(std::string(ksxWindow ? "KSX " : "PLQ ") + dead.name);
            DebugWindowFixture f;
            RegisterDebugWindow& w = ksxWindow ? static_cast<RegisterDebugWindow&>(f.Ksx()) : f.Plq();
            const uint8_t device = ksxWindow ? 0xA0 : 0x74;
            DebugWindowFixture::Choose(w, 1);
            w.btStop->Click();
            ASSERT_FALSE(w.btStop->Enabled());

            Strike(f, dead, device, true);
            w.btLoop->Click();
            EXPECT_EQ(w.StatusBar1->PanelText(0), "Loop not delivered to the MCU");
            EXPECT_TRUE(w.btLoop->Enabled());
            EXPECT_FALSE(w.btStop->Enabled());

            w.Text1->SetText("10");
            w.Text3->SetText("3C");
            w.btWrite[0]->Click();
            EXPECT_EQ(w.StatusBar1->PanelText(0), "Write failed at Sub Addr 10: not delivered");
            EXPECT_EQ(w.Text3->Text(), "3C");

            // The PLQ port stops at the register that failed; each KSX7310
            // register is a command of its own, and every one is tried.
            f.Reset();
            w.btWrite[1]->Click();
            const int cells = w.Protocol().Range(1).lastIndex + 1;
            EXPECT_EQ(w.StatusBar1->PanelText(0),
                      ksxWindow ? "Write failed at " + std::to_string(cells) + " of " + std::to_string(cells) +
                                      " registers, the first at Sub Addr 00: not delivered"
                                : std::string("Write failed at Sub Addr 10: not delivered, the rest not sent"));
            const auto& log = f.bench.bus.Log();
            // STOPs go missing where the acknowledges cannot be read: every
            // START counts.
            const auto starts = std::count_if(log.begin(), log.end(), [](const auto& t) { return t == "S" || t == "Sr"; });
            EXPECT_EQ(starts, ksxWindow ? cells : 1) << "START conditions";
            EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");

            Strike(f, dead, device, false);
            if (!ksxWindow && !dead.absent) continue;  // the PLQ part took a lost byte unseen: out of step
            w.btLoop->Click();
            EXPECT_FALSE(w.btLoop->Enabled());
            EXPECT_TRUE(w.btStop->Enabled());
            EXPECT_EQ(w.StatusBar1->PanelText(0), "Notice:Please Into Debug mode first! Press: STOP");
        }
    }
    // Stop at opening, both buttons enabled: they stay so.
    for (const DeadLink& dead : kDeadLinks) {
        SCOPED_TRACE(dead.name);
        DebugWindowFixture f;
        KSX7310Debug& w = f.Ksx();
        Strike(f, dead, 0xA0, true);
        w.btStop->Click();
        EXPECT_EQ(w.StatusBar1->PanelText(0), "Stop not delivered to the MCU");
        EXPECT_TRUE(w.btStop->Enabled() && w.btLoop->Enabled());
    }
}

// A KSX7310 that does not serve one register (it refuses the commands
// naming it): Read All shows every other register's value and "--" only
// there, Write All writes every other register, and the notice counts the
// failures and names the first. The PLQ port, where a lost byte puts the
// part out of step, stops at its first failure: nothing is sent after it.
TEST(RegisterDebugWindowTest, KsxReadAndWriteAllGoOnPastARegisterThatFailsThePlqStops) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    DebugWindowFixture::Choose(w, 2);  // item code 3, sub-addresses 00 to 19
    const int cells = 26;
    for (int j = 0; j < cells; ++j) f.ksx.SetRegister(3, j, static_cast<uint8_t>(0x40 + j));
    f.ksx.SetUnserved(std::pair(3, 0x03));
    f.Reset();
    w.btRead[1]->Click();
    for (int j = 0; j < cells; ++j) {
        EXPECT_EQ(w.Text8[static_cast<size_t>(j)]->Text(), j == 3 ? "--" : platform::HexByte(0x40 + j)) << j;
    }
    EXPECT_EQ(f.bench.bus.Transactions().size(), 2u * cells - 1) << "every register asked, one refused";
    EXPECT_EQ(w.StatusBar1->PanelText(0), "Read failed at 1 of 26 registers (--), the first at Sub Addr 03");
    EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");

    // Write All: a value typed over the "--" goes to the register that
    // refuses it, and every register after it still takes its cell.
    for (int j = 0; j < cells; ++j) w.Text8[static_cast<size_t>(j)]->SetText(platform::HexByte(0x80 + j));
    w.btWrite[1]->Click();
    for (int j = 0; j < cells; ++j) EXPECT_EQ(f.ksx.Register(3, j), j == 3 ? 0x43 : 0x80 + j) << j;
    EXPECT_EQ(w.StatusBar1->PanelText(0), "Write failed at 1 of 26 registers, the first at Sub Addr 03: not delivered");
    // With cells left unread as well, both are told.
    w.Text8[7]->SetText("--");
    w.btWrite[1]->Click();
    EXPECT_EQ(w.StatusBar1->PanelText(0),
              "Write failed at 1 of 26 registers, the first at Sub Addr 03: not delivered; 1 unread cells (--) not written");
    // Served again: Read All as before.
    f.ksx.SetUnserved(std::nullopt);
    w.btRead[1]->Click();
    EXPECT_EQ(w.Text8[3]->Text(), "43");
    EXPECT_EQ(w.StatusBar1->PanelText(0), "Notice:Please Into Debug mode first! Press: STOP");
    EXPECT_TRUE(f.dialogs.Calls().empty());

    Debug830& p = f.Plq();
    DebugWindowFixture::Choose(p, 1);  // start 0x10, four cells
    f.bench.bus.SetAbsent(0x74, true);
    f.Reset();
    p.btRead[1]->Click();
    EXPECT_EQ(f.bench.bus.Transactions().size(), 1u) << "a byte sent after the lost target";
    for (int j = 0; j < 4; ++j) EXPECT_EQ(p.Text8[static_cast<size_t>(j)]->Text(), "--");
    EXPECT_EQ(p.StatusBar1->PanelText(0), "Read failed at Sub Addr 10: 4 of 4 registers unread (--)");
}

// A grid cell steps only to a value the register took: a cell a failed
// Read All left without one ("--") takes no step and sends nothing, and a
// step the MCU did not take is told and the cell shows again what it
// showed before, so a later Write All puts back that value, not the step.
TEST(RegisterDebugWindowTest, AnArrowKeyStepsACellOnlyToAValueTheRegisterTook) {
    for (const bool ksxWindow : {true, false}) {
        SCOPED_TRACE(ksxWindow ? "KSX" : "PLQ");
        DebugWindowFixture f;
        RegisterDebugWindow& w = ksxWindow ? static_cast<RegisterDebugWindow&>(f.Ksx()) : f.Plq();
        const uint8_t device = ksxWindow ? 0xA0 : 0x74;
        // Cell 1 is sub-address 0x11: KSX item code 5, PLQ write target 0x8B.
        DebugWindowFixture::Choose(w, ksxWindow ? 4 : 1);
        const auto set = [&](uint8_t v) { ksxWindow ? f.ksx.SetRegister(5, 0x11, v) : f.plq.SetRegister(0x8B, 0x11, v); };
        const auto get = [&] { return ksxWindow ? f.ksx.Register(5, 0x11) : f.plq.Register(0x8B, 0x11); };
        set(0x21);
        ui::TypingLimitEdit* cell = w.Text8[1];

        f.bench.bus.SetAbsent(device, true);
        w.btRead[1]->Click();
        ASSERT_EQ(cell->Text(), "--");
        f.bench.bus.SetAbsent(device, false);
        f.Reset();
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) DebugWindowFixture::Press(cell, key);
        EXPECT_EQ(cell->Text(), "--");
        EXPECT_TRUE(f.bench.trace.empty()) << "not one port access";
        EXPECT_EQ(w.StatusBar1->PanelText(0), "No value to step (--): not sent");
        EXPECT_EQ(get(), 0x21);

        w.btRead[1]->Click();
        ASSERT_EQ(cell->Text(), "21");
        f.bench.bus.SetAbsent(device, true);
        DebugWindowFixture::Press(cell, Qt::Key_Right);
        EXPECT_EQ(cell->Text(), "21");
        EXPECT_EQ(w.StatusBar1->PanelText(0), "Write failed at Sub Addr 11: not delivered");
        f.bench.bus.SetAbsent(device, false);
        set(0x55);
        w.btWrite[1]->Click();
        EXPECT_EQ(get(), 0x21);

        DebugWindowFixture::Press(cell, Qt::Key_Right);
        EXPECT_EQ(cell->Text(), "22");
        EXPECT_EQ(get(), 0x22);
        EXPECT_EQ(w.StatusBar1->PanelText(0), "Notice:Please Into Debug mode first! Press: STOP");
    }
}

// The PLQ port takes target, sub-address and value as three one-byte
// writes. When the target byte's acknowledge cannot be read, the command
// ends there: the sub-address and value are not sent, where the part would
// take them as target and sub-address. Both writes of the window, at the
// pins.
TEST(RegisterDebugWindowTest, APlqWriteWhoseTargetByteFailsSendsNothingAfterIt) {
    const std::function<void(Debug830&)> writes[] = {
        [](Debug830& w) { w.btWrite[0]->Click(); },
        [](Debug830& w) { DebugWindowFixture::Press(w.Text8[5], Qt::Key_Right); },
    };
    int targetAck = -1;
    for (const auto& write : writes) {
        for (const bool failing : {false, true}) {
            DebugWindowFixture f;
            Debug830& w = f.Plq();
            DebugWindowFixture::Choose(w, 1);  // write target 0x8B, start 0x10
            w.Text1->SetText("15");
            w.Text3->SetText("3C");
            w.Text8[5]->SetText("3B");
            f.Reset();
            if (failing) f.bench.wiring.SetReadsFailAfter(targetAck);
            write(w);
            if (!failing) {
                ASSERT_EQ(f.bench.bus.Transactions(),
                          (std::vector<std::string>{"S @74+ 8B+ P", "S @74+ 15+ P", "S @74+ 3C+ P"}));
                targetAck = f.bench.AccessesBeforeRead(2);  // the address's, then the target's
                continue;
            }
            const auto log = f.bench.bus.Transactions();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log[0].rfind("S @74+ 8B+", 0), 0u);
            EXPECT_EQ(log.size(), 1u) << "a byte sent after the lost target";
            EXPECT_EQ(w.StatusBar1->PanelText(0), "Write failed at Sub Addr 15: not delivered");
            EXPECT_EQ(w.Text8[5]->Text(), "3B");
        }
    }
}

// After a failed single read the bit boxes show no value, as DEC and HEX
// do; the arrow keys do not step "--"; a bit the user ticks then gives the
// value of that bit alone.
TEST(RegisterDebugWindowTest, BitBoxesShowNoValueAfterAFailedRead) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    using F = DebugWindowFixture;
    w.Text2->SetText("255");
    F::Focus(w.Text2, false);
    ASSERT_EQ(F::Bits(w), std::vector<bool>(8, true));
    f.bench.bus.SetAbsent(0xA0, true);
    F::Focus(w.Check1[2], true);  // the bit boxes held the focus last
    w.btRead[0]->Click();
    EXPECT_TRUE(F::NoBits(w));
    EXPECT_EQ(w.Text2->Text(), "--");
    EXPECT_EQ(w.Text3->Text(), "--");
    for (ui::TypingLimitEdit* box : {w.Text2, w.Text3}) {
        F::Focus(box, true);
        F::Press(box, Qt::Key_Right);
        EXPECT_EQ(box->Text(), "--");
    }
    EXPECT_TRUE(F::NoBits(w));

    F::Focus(w.Check1[3], true);
    w.Check1[3]->click();
    EXPECT_EQ(F::Bits(w), (std::vector<bool>{false, false, false, false, true, false, false, false}));
    EXPECT_EQ(w.Text2->Text(), "8");
    EXPECT_EQ(w.Text3->Text(), "8");
    w.Check1[3]->click();
    EXPECT_EQ(w.Text3->Text(), "0");
    EXPECT_EQ(w.Check1[3]->checkState(), Qt::Unchecked) << "a click never brings back the no-value state";
}

// A value box or grid cell that shows no value ("--") takes a digit typed
// into it in place of the "--", so the value written is the one typed,
// never the 0 that "--5" reads as (or nothing, where the two dashes fill a
// box); a key the box drops leaves the "--".
TEST(RegisterDebugWindowTest, ADigitTypedIntoABoxWithoutValueTakesItsPlace) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    using F = DebugWindowFixture;
    w.Text1->SetText("10");
    f.ksx.SetRegister(1, 0x10, 0x77);
    for (ui::TypingLimitEdit* box : {w.Text2, w.Text3}) {
        SCOPED_TRACE(box == w.Text2 ? "DEC" : "HEX");
        f.bench.bus.SetAbsent(0xA0, true);
        w.btRead[0]->Click();
        f.bench.bus.SetAbsent(0xA0, false);
        F::Focus(box, true);
        F::Press(box, Qt::Key_X, "x");
        EXPECT_EQ(box->Text(), "--");
        F::Press(box, Qt::Key_5, "5");
        F::Press(box, Qt::Key_2, "2");
        F::Focus(box, false);
        const int typed = box == w.Text2 ? 52 : 0x52;
        EXPECT_EQ(w.Text2->Text(), std::to_string(typed));
        EXPECT_EQ(w.Text3->Text(), ValueTransfer::ValueToHex(typed));
        w.btWrite[0]->Click();
        EXPECT_EQ(f.ksx.Register(1, 0x10), typed);
    }
    // A grid cell the same: Write All then puts the typed value.
    DebugWindowFixture::Choose(w, 4);  // sub-addresses 10 to 13
    f.bench.bus.SetAbsent(0xA0, true);
    w.btRead[1]->Click();
    f.bench.bus.SetAbsent(0xA0, false);
    ui::TypingLimitEdit* cell = w.Text8[2];
    ASSERT_EQ(cell->Text(), "--");
    F::Press(cell, Qt::Key_5, "5");
    F::Press(cell, Qt::Key_A, "A");
    EXPECT_EQ(cell->Text(), "5A");
    w.btWrite[1]->Click();
    EXPECT_EQ(f.ksx.Register(5, 0x12), 0x5A);
}

TEST(RegisterDebugWindowTest, AboutShowsTheSettingsWindowAndExitEndsTheProgram) {
    DebugWindowFixture f;
    KSX7310Debug& w = f.Ksx();
    w.btAbout->Click();
    ASSERT_NE(f.program.About(), nullptr);
    EXPECT_TRUE(f.program.About()->Visible());
    EXPECT_EQ(f.program.About()->Caption(), "Help");
    w.vAbout->Click();
    EXPECT_TRUE(f.program.About()->Visible());
    EXPECT_TRUE(f.dialogs.Calls().empty());
    w.vExit->Click();
    EXPECT_EQ(f.ends, 1);
    EXPECT_FALSE(w.Visible());
}

TEST(ValueTransferTest, ValueToHexHasTwoDigitsUpToFF) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{5, "05"}, {16, "10"}, {255, "FF"}, {0, "00"}, {301, "12D"}};
    for (const auto& c : cases) EXPECT_EQ(ValueTransfer::ValueToHex(c.value), c.text);
    EXPECT_EQ(HexValueOfText(" 1g"), 1);
    EXPECT_EQ(DecimalValueOfText("x"), 0);
    EXPECT_EQ(HexValueOfText("FFFFFFFFFFFF"), INT_MAX);
}

}  // namespace
}  // namespace probe

namespace probe {
namespace {

// ddcprobe as BENCHDESK_BOARD=sim runs it: the whole simulated board on the
// printer port at 0x378, the shipped settings, and the devices attached as
// the start window's choice opens its window.
struct SimulatedProgram {
    explicit SimulatedProgram(ui::RadioButton* Main::*option) {
        std::filesystem::create_directories(settings);
        for (const char* name : {"Initial.csv", "InitPort.csv", "new.dat"}) {
            std::filesystem::copy_file(std::filesystem::path(PROBE_SETTINGS_SOURCE) / name, settings / name);
        }
        sim.printerPort.SetPinProfile(board::PinProfile{0x80, true, 0x08, true, 0x80, true});
        Main& main = program.ShowStartWindow();
        (main.*option)->SetChecked(true);
        main.Command1->Click();
    }
    RegisterDebugWindow& Window() { return static_cast<RegisterDebugWindow&>(*program.WorkingWindow()); }
    void ReadAndWrite(const std::function<void(uint8_t)>& put, const std::function<uint8_t()>& get) {
        RegisterDebugWindow& w = Window();
        w.btStop->Click();
        put(0x5A);
        w.Text1->SetText("05");
        w.btRead[0]->Click();
        EXPECT_EQ(w.Text3->Text(), "5A");
        w.Text3->SetText("3C");
        w.btWrite[0]->Click();
        EXPECT_EQ(get(), 0x3C);
    }

    testing_support::TempFolder folder;
    std::filesystem::path settings = folder / "Edid Init";
    board::SimBoard sim;
    platform::ManualClock clock;
    VirtualDelayLoop loop{clock, nullptr};
    SimulatedProbeBoard devices{sim, clock};
    PortAtOneAddress ports{sim.printerPort, 0x378};
    testing_support::TestDialogs dialogs;
    std::ostringstream warnings;
    ProbeProgram program{ProbeServices{dialogs, ports, clock, loop, settings,
                                       (std::filesystem::create_directories(folder / "sys"), folder / "sys"),
                                       warnings, [] {}, {},
                                       [this](WorkingWindowKind kind) { devices.AttachFor(kind, program.Items); }}};
};

TEST(SimulatedProbeBoardTest, EachWindowFindsItsDeviceOnTheSimulatedBoard) {
    {
        SimulatedProgram p(&Main::Option2);
        EXPECT_EQ(p.Window().Caption(), "Debug KSX7310");
        p.ReadAndWrite([&](uint8_t v) { p.devices.ksxMcu.SetRegister(1, 0x05, v); },
                       [&] { return p.devices.ksxMcu.Register(1, 0x05); });
        EXPECT_TRUE(p.devices.ksxMcu.InDebugMode());
    }
    {
        SimulatedProgram p(&Main::Option1);
        EXPECT_EQ(p.Window().Caption(), "Debug PLQ830 PLQ840");
        // The first shipped item reads through 0x8A and writes through 0x8B.
        p.ReadAndWrite([&](uint8_t v) { p.devices.plqMcu.SetRegister(0x8B, 0x05, v); },
                       [&] { return p.devices.plqMcu.Register(0x8B, 0x05); });
        EXPECT_TRUE(p.devices.plqMcu.InDebugMode());
    }
    {
        SimulatedProgram p(&Main::Option3);
        EXPECT_TRUE(p.program.DdcTransfer.Read_Ddc().ok);
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(p.program.Ddc.DdcReadBack[static_cast<size_t>(i)], board::SampleEdid()[static_cast<size_t>(i)]);
        }
        p.program.Ddc.DdcImage[3] = 0x77;
        EXPECT_TRUE(p.program.DdcTransfer.Write_Ddc_Block().ok);
        EXPECT_EQ(p.devices.edidMemory.Data()[3], 0x77);
    }
}

// The port stops answering part-way through Read All (the board's cable
// pulled): every cell shows the register's new value or "--", never the
// value an earlier read left (the PLQ window stops at the register that
// failed, the KSX7310 window tries every one); the notice says where the
// failures began and how many are unread; Write All then puts back only the
// cells that were read.
TEST(SimulatedProbeBoardTest, AReadAllOnAFailingPortShowsNoStaleValue) {
    struct Window {
        ui::RadioButton* Main::*option;
        std::function<void(SimulatedProbeBoard&, int, uint8_t)> set;
        std::function<uint8_t(SimulatedProbeBoard&, int)> get;
        int readsFailAfter;  // port accesses: two cells are read, the third fails
    };
    // The first shipped item of each: item code 1 from sub-address 0; the
    // PLQ's reads through 0x8A land on its write target 0x8B.
    const Window windows[] = {
        {&Main::Option2, [](SimulatedProbeBoard& d, int s, uint8_t v) { d.ksxMcu.SetRegister(1, s, v); },
         [](SimulatedProbeBoard& d, int s) { return d.ksxMcu.Register(1, s); }, 600},
        {&Main::Option1,
         [](SimulatedProbeBoard& d, int s, uint8_t v) { d.plqMcu.SetRegister(0x8B, static_cast<uint8_t>(s), v); },
         [](SimulatedProbeBoard& d, int s) { return d.plqMcu.Register(0x8B, static_cast<uint8_t>(s)); }, 450},
    };
    for (const auto& win : windows) {
        SimulatedProgram p(win.option);
        RegisterDebugWindow& w = p.Window();
        const int cells = w.Protocol().Range(0).lastIndex + 1;
        ASSERT_GE(cells, 4);
        for (int j = 0; j < cells; ++j) win.set(p.devices, j, static_cast<uint8_t>(0x10 + j));
        w.btRead[1]->Click();
        ASSERT_EQ(w.Text8[3]->Text(), "13");
        // New values: a cell still showing 1x, or the last good read's 2x,
        // would be stale.
        for (int j = 0; j < cells; ++j) win.set(p.devices, j, static_cast<uint8_t>(0x20 + j));
        p.sim.printerPort.SetReadsFailAfter(win.readsFailAfter);
        w.btRead[1]->Click();
        int read = 0;
        for (int j = 0; j < cells; ++j) {
            const std::string shown = w.Text8[static_cast<size_t>(j)]->Text();
            if (shown != "--") {
                EXPECT_EQ(shown, platform::HexByte(static_cast<uint8_t>(0x20 + j))) << j;
                EXPECT_EQ(read, j) << "a cell read after one that failed";
                ++read;
            }
        }
        EXPECT_EQ(read, 2) << w.Caption();
        const std::string unread = std::to_string(cells - 2) + " of " + std::to_string(cells);
        EXPECT_EQ(w.StatusBar1->PanelText(0), w.Protocol().RegistersIndependent()
                                                  ? "Read failed at " + unread + " registers (--), the first at Sub Addr 02"
                                                  : "Read failed at Sub Addr 02: " + unread + " registers unread (--)");
        EXPECT_EQ(w.StatusBar1->PanelText(2), "Idle Status");
        w.btRead[0]->Click();
        EXPECT_EQ(w.Text3->Text(), "--");

        // The port works again (the first command after the failure meets
        // the bus as the failed read left it, mid-transfer); the unread
        // registers keep their values.
        p.sim.printerPort.SetReadsFailAfter(std::nullopt);
        w.btStop->Click();
        for (int j = 0; j < cells; ++j) win.set(p.devices, j, static_cast<uint8_t>(0x30 + j));
        w.btWrite[1]->Click();
        EXPECT_EQ(win.get(p.devices, 0), 0x20);
        EXPECT_EQ(win.get(p.devices, 1), 0x21);
        for (int j = 2; j < cells; ++j) EXPECT_EQ(win.get(p.devices, j), 0x30 + j) << j;
        EXPECT_EQ(w.StatusBar1->PanelText(0), std::to_string(cells - 2) + " unread cells (--) not written");
        EXPECT_TRUE(p.dialogs.Calls().empty());
    }
}

}  // namespace
}  // namespace probe
