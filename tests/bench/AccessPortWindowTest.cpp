// The access-port window on the simulated board: READ shows a port's
// sub-registers, marks need two reads of the same port, WRITE sends exactly
// the asked-for values, the quick adjust writes index then value, and a
// Length that is no number sends nothing.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/AccessPortWindow.h"
#include "bench/RegisterHelp.h"
#include "link/HexText.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/ScrollBarArrow.h"

namespace {

using testing_support::MainWindowBench;
using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

using testing_support::kModel6670W;  // slot 0: port 0x60/0x61 with start 0x80 on every page

struct PortWindowBench : MainWindowBench {
    PortWindowBench() : MainWindowBench(kModel6670W) {
        AttachScalerBlocks();
        Main().controlRegister->bbReadClick();  // detects the model: ModelSlot 0
        Main().controlRegister->PortWindow->click();
        ClearLogs();
        writesBefore = board.scaler.Writes().size();
        fetchesBefore = Port60().DataFetches();
    }

    vex::TForm_AccressPort& Window() { return *app.Form_AccressPort; }
    board::AccessPort& Port60() { return *scalerBlocks.ports->Port(0x60); }
    std::span<uint8_t> Subs() { return Port60().SubRegisters(0); }

    // The register writes since the window was opened.
    Writes NewWrites() {
        const auto& all = board.scaler.Writes();
        return Writes(all.begin() + static_cast<long>(writesBefore), all.end());
    }

    std::string Cell(int k) { return Window().AccressPortGrid->Cells(k % 16 + 1, k / 16 + 1); }

    QColor CellColour(int k) {
        ui::StringGrid& grid = *Window().AccressPortGrid;
        grid.repaint();
        const QImage image = grid.grab().toImage();
        const QRect rect = grid.CellRect(k % 16 + 1, k / 16 + 1);
        return image.pixelColor(rect.right() - 2, rect.bottom() - 2);
    }

    void SetFields(const std::string& reg, const std::string& val, const std::string& port, const std::string& length) {
        Window().AccressPortReg->SetText(reg);
        Window().AccressPortVal->SetText(val);
        Window().AccressPortPort->SetText(port);
        Window().AccressPortLength->SetText(length);
    }

    int NewFetches() { return Port60().DataFetches() - fetchesBefore; }

    size_t writesBefore = 0;
    int fetchesBefore = 0;
};

TEST(AccessPortWindow, ReadShowsThePortsSubRegistersFromTheIndexValue) {
    PortWindowBench f;
    for (int k = 0; k < 14; ++k) f.Subs()[0x80 + k] = static_cast<uint8_t>(0xA0 + k);
    f.Window().Button1->click();

    EXPECT_EQ(f.NewWrites(), (Writes{{0x60, 0x80}})) << "the index value goes to the index register";
    EXPECT_EQ(f.NewFetches(), 14);
    auto& grid = *f.Window().AccressPortGrid;
    EXPECT_EQ(grid.Cells(0, 0), "80");
    EXPECT_EQ(grid.Cells(1, 0), "0");
    EXPECT_EQ(grid.Cells(16, 0), "F");
    EXPECT_EQ(grid.Cells(0, 5), "4");
    EXPECT_EQ(f.Cell(0), "A0");
    EXPECT_EQ(f.Cell(13), "AD");
    EXPECT_EQ(f.Cell(14), " ");
    EXPECT_EQ(f.Cell(79), " ");
}

TEST(AccessPortWindow, MarksOnlyAfterTheSamePortWasReadTwice) {
    PortWindowBench f;
    f.Main().controlRegister->ColorMark->click();
    const QColor red(Qt::red);

    f.Window().Button1->click();
    f.Subs()[0x83] = 0x5A;
    EXPECT_NE(f.CellColour(3), red) << "the first read has nothing to compare with";

    f.Window().Button1->click();
    EXPECT_EQ(f.Cell(3), "5A");
    EXPECT_EQ(f.CellColour(3), red);
    EXPECT_NE(f.CellColour(2), red);

    // A third read with the same fields compares with the second.
    f.Window().Button1->click();
    EXPECT_NE(f.CellColour(3), red);

    // Any other field, the Length included, starts over without marks.
    f.Subs()[0x83] = 0x11;
    f.Window().AccressPortLength->SetText("15");
    f.Window().Button1->click();
    EXPECT_EQ(f.Cell(3), "11");
    EXPECT_NE(f.CellColour(3), red);

    // Marks show only while "Enable Color Mark" is on.
    f.Subs()[0x83] = 0x22;
    f.Window().Button1->click();
    EXPECT_EQ(f.CellColour(3), red);
    f.Main().controlRegister->ColorMark->click();
    EXPECT_NE(f.CellColour(3), red);
}

TEST(AccessPortWindow, WriteSendsExactlyTheAskedForValuesAndAtMostEighty) {
    PortWindowBench f;
    f.SetFields("60", "80", "61", "3");
    for (int k = 0; k < 5; ++k) f.Window().AccressPortGrid->SetCells(k + 1, 1, vex::HexByte(0x10 * (k + 1)));
    const uint8_t beyond = f.Subs()[0x83];
    f.Window().Button2->click();
    EXPECT_EQ(f.NewWrites(), (Writes{{0x60, 0x80}, {0x61, 0x10}, {0x61, 0x20}, {0x61, 0x30}}));
    EXPECT_EQ(f.Subs()[0x80], 0x10);
    EXPECT_EQ(f.Subs()[0x82], 0x30);
    EXPECT_EQ(f.Subs()[0x83], beyond);

    // A blank cell (never read, never typed) holds no value: nothing goes.
    f.writesBefore = f.board.scaler.Writes().size();
    f.SetFields("60", "00", "61", "200");
    f.Window().Button2->click();
    EXPECT_TRUE(f.NewWrites().empty());
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Not sent: no value");
    EXPECT_EQ(f.dialogs.Messages().back(), "WRITE not sent: values 0x05-0x4F hold no value; READ or type them first.");

    for (int k = 5; k < 80; ++k) f.Window().AccressPortGrid->SetCells(k % 16 + 1, k / 16 + 1, "0");
    f.Window().Button2->click();
    ASSERT_EQ(f.NewWrites().size(), 81u) << "the index and the grid's 80 cells";
}

// F1 in the port's grid tells why the help file cannot be shown, as F1 in
// the register grid does, and opens no help window; a reader killed as it
// opens the file is named, and the next F1 reads the file in a new one.
TEST(AccessPortWindow, F1TellsWhyTheHelpFileCannotBeShown) {
    PortWindowBench f;
    f.SetFields("60", "80", "61", "14");
    f.Window().AccressPortGrid->ClickCell(1, 1);
    const auto damaged = f.systemFolder / "damaged.chm";
    testing_support::WriteBytes(damaged, testing_support::HelpFixtureWithWindowSizeZero());
    const auto cut = f.systemFolder / "cut-at-2k.chm";
    testing_support::WriteBytes(cut, testing_support::Contents(BENCHDESK_HELP_FIXTURE).substr(0, 2048));
    const auto killOnce = f.systemFolder / "kill-once";
    const auto reader = testing_support::WrapHelpReaderIn(f.app.services.programFolder,
                                                          testing_support::OnceMarked(killOnce, "kill -KILL $$"));
    const struct {
        std::string file;
        std::vector<std::string> messages;
        bool killReader = false;
    } cases[] = {
        {(f.systemFolder / "missing.chm").string(), {"Can not find the help file!"}},
        {damaged.string(), {"Cannot open the help file " + damaged.string() + ": not a compiled help file"}},
        {cut.string(), {"Cannot open the help file " + cut.string() + ": not a compiled help file"}},
        {BENCHDESK_HELP_FIXTURE,
         {std::string("Cannot open the help file ") + BENCHDESK_HELP_FIXTURE + ": the help reader " + reader.string() +
          " ended (killed by SIGKILL)"},
         true},
        {BENCHDESK_HELP_FIXTURE, {}},  // it has no topic for this port: nothing to tell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.killReader) testing_support::WriteBytes(killOnce, "");
        f.dialogs.ClearCalls();
        f.app.fAdvancedSettingForm->Edit1->SetText(c.file);
        f.Window().AccressPortGrid->PressKey(Qt::Key_F1);
        EXPECT_EQ(f.dialogs.Messages(), c.messages);
        EXPECT_FALSE(f.Main().registerHelp->IsHelpWindowOpen());
    }
    EXPECT_EQ(f.Main().registerHelp->HelpFileProblem(), std::nullopt) << "the file is open in a new reader";
}

// What READ sends and shows for Length texts.
struct LengthCase {
    const char* length;
    Writes writes;
    int fetches;
    const char* firstCell;  // "" : the grid as it was
    const char* message;    // "" : none
};

class AccessPortLength : public testing::TestWithParam<LengthCase> {};

INSTANTIATE_TEST_SUITE_P(
    Texts, AccessPortLength,
    testing::Values(LengthCase{"0", {}, 0, "", ""},
                    LengthCase{"00", {{0x60, 0x80}}, 0, " ", ""},
                    LengthCase{"256", {{0x60, 0x80}}, 0, " ", ""},
                    LengthCase{"2", {{0x60, 0x80}}, 2, "80", ""},
                    LengthCase{"abc", {}, 0, "", "'abc' is not a valid integer value"},
                    LengthCase{"", {}, 0, "", "'' is not a valid integer value"}));

TEST_P(AccessPortLength, ReadSendsAndShows) {
    const LengthCase& c = GetParam();
    PortWindowBench f;
    f.Window().AccressPortGrid->SetCells(1, 1, "was");
    f.Window().AccressPortLength->SetText(c.length);
    f.Window().Button1->click();
    EXPECT_EQ(f.NewWrites(), c.writes);
    EXPECT_EQ(f.NewFetches(), c.fetches);
    EXPECT_EQ(f.Cell(0), std::string(c.firstCell).empty() ? "was" : c.firstCell);
    const std::vector<std::string> messages = f.dialogs.Messages();
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    // WRITE refuses the same texts before the bus.
    if (c.writes.empty()) {
        f.Window().Button2->click();
        EXPECT_TRUE(f.NewWrites().empty());
    }
}

TEST(AccessPortWindow, QuickAdjustWritesTheIndexThenTheValueOfTheSelectedCell) {
    PortWindowBench f;
    f.Window().CheckBox1->click();
    EXPECT_TRUE(f.Window().ScrollBar1->isEnabled());
    f.Window().AccressPortGrid->ClickCell(6, 1);
    EXPECT_EQ(f.Window().PortCellOffset, 5);
    EXPECT_EQ(f.Window().AdjustAdd->Text(), "05") << "the index value under the port's index mask 0x0F, plus 5";

    f.Window().ScrollBar1->SetPosition(0x3B);
    f.writesBefore = f.board.scaler.Writes().size();
    f.Window().ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.NewWrites(), (Writes{{0x60, 0x85}, {0x61, 0x3C}}));
    EXPECT_EQ(f.Subs()[0x85], 0x3C);
    EXPECT_EQ(f.Window().AdjustValue->Text(), "60");
    EXPECT_EQ(f.Window().AWhexdata->Caption(), "3C");

    // With Length "0" the sweep only shows the value; with an empty address
    // it does nothing at all.
    f.writesBefore = f.board.scaler.Writes().size();
    f.Window().AccressPortLength->SetText("0");
    f.Window().ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(f.NewWrites().empty());
    EXPECT_EQ(f.Window().AWhexdata->Caption(), "3D");
    f.Window().AdjustAdd->SetText("");
    f.Window().ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Window().AWhexdata->Caption(), "3D");
}

// READ, WRITE and the sweep on a link that reports their transfers as
// failed: the status after the buttons says so. A failed READ shows no
// value (an earlier read's would pass for this one's) and no marks; the next
// good read compares with the last good one. WRITE stops at its first
// failed write.
TEST(AccessPortWindow, ATransferThatFailsIsToldAndShowsNoValue) {
    PortWindowBench f;
    f.Main().controlRegister->ColorMark->click();
    f.Window().Button1->click();
    f.Subs()[0x83] ^= 0xFF;
    f.Window().Button1->click();
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  O.K.");
    ASSERT_TRUE(f.Window().PortMarkValid);

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    f.Window().Button1->click();
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Read failed");
    for (int k = 0; k < 80; ++k) EXPECT_EQ(f.Cell(k), " ") << k;
    EXPECT_FALSE(f.Window().PortMarkValid);
    EXPECT_NE(f.CellColour(3), QColor(Qt::red)) << "no mark over a cell without a value";
    EXPECT_EQ(f.Window().AccressPortGrid->Cells(0, 0), "80") << "the headers stay";

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), false);
    f.Subs()[0x84] ^= 0xFF;
    f.Window().Button1->click();
    EXPECT_EQ(f.Cell(4), vex::HexByte(f.Subs()[0x84]));
    EXPECT_EQ(f.CellColour(4), QColor(Qt::red)) << "changed since the last good read";
    EXPECT_NE(f.CellColour(3), QColor(Qt::red));
    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);

    f.ClearLogs();
    f.Window().Button2->click();
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Write failed");
    EXPECT_EQ(f.Transactions().size(), 2u) << "the index's two commands, then nothing";

    f.Window().CheckBox1->click();
    f.Window().AccressPortGrid->ClickCell(6, 1);
    f.Window().ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Write failed");
    EXPECT_EQ(f.Window().AdjustValue->Text(), "00");
    EXPECT_EQ(f.Window().AWhexdata->Caption(), "00");
}

// A cell a failed READ emptied holds no value: WRITE sends nothing, the
// status and a message say which values have none.
TEST(AccessPortWindow, AWriteAfterAReadThatFailedSendsNothingFromItsEmptiedCells) {
    PortWindowBench f;
    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    f.Window().Button1->click();
    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), false);
    f.Window().AccressPortGrid->SetCells(1, 1, "11");
    f.ClearLogs();
    f.Window().Button2->click();
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Not sent: no value");
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"WRITE not sent: values 0x01-0x0D hold no value since a READ failed."});
    EXPECT_TRUE(f.Transactions().empty());
}

// A quick adjust step that the link does not carry leaves the bar on the
// value it had: the next step, once the link is back, writes the value after
// the last one written, not one past the failed step. The arrow held on a
// failing link steps once: a notice that opens then would take the mouse's
// release, and the repeat would go on stepping without the user.
TEST(AccessPortWindow, AQuickAdjustStepThatFailsLeavesTheBarWhereItWas) {
    PortWindowBench f;
    f.Window().CheckBox1->click();
    f.Window().AccressPortGrid->ClickCell(6, 1);
    ui::ScrollBar& bar = *f.Window().ScrollBar1;
    const auto arrow = [&bar](bool down) { testing_support::MouseOnForwardArrow(bar, down); };
    arrow(true);
    arrow(false);
    ASSERT_EQ(f.Subs()[0x85], 0x01);

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    arrow(true);
    EXPECT_EQ(f.Window().lbStatus->Caption(), "  Write failed");
    EXPECT_EQ(bar.RepeatingStep(), QAbstractSlider::SliderNoAction) << "the arrow steps no more";
    arrow(false);
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_EQ(f.Window().AdjustValue->Text(), "1");

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), false);
    arrow(true);
    arrow(false);
    EXPECT_EQ(f.Subs()[0x85], 0x02);
    EXPECT_EQ(bar.Position(), 2);
    EXPECT_EQ(f.Window().AdjustValue->Text(), "2");
}

TEST(AccessPortWindow, ASelectionOnAPortWithoutAnEntryOnlyMovesTheOffset) {
    PortWindowBench f;
    f.Window().AccressPortPort->SetText("71");
    f.Window().AccressPortGrid->ClickCell(3, 2);
    EXPECT_EQ(f.Window().PortCellOffset, 18);
    EXPECT_EQ(f.Window().AdjustAdd->Text(), "00");
}

TEST(AccessPortWindow, ClosingTheWindowClearsItsBoxAndTheBoxClosesIt) {
    PortWindowBench f;
    ASSERT_TRUE(f.Window().Visible());
    f.Window().Close();
    EXPECT_FALSE(f.Window().Visible());
    EXPECT_FALSE(f.Main().controlRegister->PortWindow->Checked());

    f.Main().controlRegister->PortWindow->click();
    EXPECT_TRUE(f.Window().Visible());
    f.Main().controlRegister->PortWindow->click();
    EXPECT_FALSE(f.Window().Visible());
}

}  // namespace
