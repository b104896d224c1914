// The Control Register grid on the simulated board: Enter writes the edited
// register over each link, moving on reads the register left back, the
// timing controller's data port gets its index first, and the colour marks.

#include <gtest/gtest.h>
#include <signal.h>

#include <QBackingStore>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterMarks.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/LinkNames.h"
#include "tests/support/ProcessGone.h"
#include "tools/DccPage.h"

namespace {

using testing_support::MainWindowBench;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;
using Frame = board::McuSerialPeer::Frame;

struct GridBench : MainWindowBench {
    explicit GridBench(int link = vex::kCommIic) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        Main().controlRegister->bbRead->Click();
        mark = board.scaler.Writes().size();
        ClearLogs();
    }
    ui::StringGrid& Grid() { return *Main().controlRegister->sgCR; }
    // The cell of a register: column, row.
    static std::pair<int, int> CellOf(uint8_t reg) { return {reg % 16 + 1, reg / 16 + 1}; }
    void Select(uint8_t reg) { Grid().ClickCell(CellOf(reg).first, CellOf(reg).second); }
    void Type(uint8_t reg, const std::string& text) {
        Select(reg);
        Grid().TypeText(text);
    }
    RegisterWrites Writes() const {
        const auto& all = board.scaler.Writes();
        return {all.begin() + static_cast<long>(mark), all.end()};
    }
    size_t mark = 0;
};

class RegisterGridPerLink : public ::testing::TestWithParam<int> {};

using testing_support::LinkName;

INSTANTIATE_TEST_SUITE_P(Links, RegisterGridPerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommDdcci, vex::kCommUsb, vex::kCommRs232), LinkName);

TEST_P(RegisterGridPerLink, EnterWritesTheRegisterOnceAndMovingOnReadsItBack) {
    GridBench f(GetParam());
    f.Type(0x31, "A5\r");
    if (GetParam() == vex::kCommRs232) {
        ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
        // The first selection read nothing back; Enter sent one write frame.
        EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), (std::vector<Frame>{{0x5D, 0x74, 0x31, 0xA5, 0x00}}));
    }
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x31, 0xA5}}));
    EXPECT_EQ(f.Main().bench.PageImage[0x31], 0xA5);
    EXPECT_EQ(f.app.cellRecord.LastWrittenValue, 0xA5);

    // The chip changes the register by itself; leaving the cell shows it.
    f.board.scaler.Set(0x31, 0x3C);
    f.Select(0x42);
    EXPECT_EQ(f.Grid().Cells(2, 4), "3C");
    EXPECT_EQ(f.Main().bench.PageImage[0x31], 0x3C);
}

TEST(RegisterGrid, TheDataPortOfTheTimingControllerGetsTheLastWrittenIndexFirst) {
    GridBench f;
    f.Type(0x8B, "12\r");
    f.Type(0x8C, "34\r");
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x8B, 0x12}, {0x8B, 0x12}, {0x8C, 0x34}}));
}

TEST(RegisterGrid, EnterWritesNothingUntypedOrTypedInAnotherGrid) {
    GridBench f;
    f.Select(0x20);
    f.Grid().PressKey(Qt::Key_Return);
    EXPECT_TRUE(f.Writes().empty()) << "nothing was typed yet";

    // Leaving a cell while typing writes nothing; the chip's value returns.
    f.Type(0x20, "5A");
    f.Select(0x21);
    EXPECT_TRUE(f.Writes().empty()) << "only Enter writes";
    EXPECT_EQ(f.Grid().Cells(1, 3), f.HexCells(f.ScalerView())[0x20]);

    // An edit left in the DCC grid is not the register grid's to write.
    ui::StringGrid& dcc = *f.Main().dcc->Grid_6605H_Page0;
    dcc.ClickCell(2, 2);
    dcc.TypeText("77");
    f.Select(0x20);
    f.Grid().PressKey(Qt::Key_Return);
    EXPECT_TRUE(f.Writes().empty());
    dcc.TypeText("\r");
    EXPECT_TRUE(f.Writes().empty()) << "Enter in the DCC grid writes no scaler register";
}

// After a page change whose read failed the chip may still be on the page
// shown before: no register of the page shown goes over the bus (Enter
// says why and the cell shows no value again, leaving a cell reads nothing
// back, the bit editor steps not, also from a value typed without Enter)
// until a read of the page comes whole.
TEST(RegisterGrid, AfterAPageChangeThatFailedNoRegisterIsReachedUntilThePageComesWhole) {
    MainWindowBench f(9);  // pages behind register 0x9F; 0xB1 .. 0xB3 are paged
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    vex::TAdjustWindow& editor = *f.app.AdjustWindow;
    editor.QuickAdjust->click();
    page.bbRead->Click();
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    MainWindowBench::Pick(*page.PageSelect, 1);
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
    ASSERT_EQ(page.lbStatus->Caption(), "  Read failed");
    ASSERT_EQ(f.board.scaler.SelectedPage(), 0) << "the chip stayed on page 0";
    const std::array<uint8_t, 256> pageZero = f.board.scaler.Page(0);
    const std::array<uint8_t, 256> pageOne = f.board.scaler.Page(1);
    const auto select = [&page](uint8_t reg) { page.sgCR->ClickCell(reg % 16 + 1, reg / 16 + 1); };
    const auto cell = [&page](uint8_t reg) { return page.sgCR->Cells(reg % 16 + 1, reg / 16 + 1); };
    f.ClearLogs();

    select(0xB1);
    page.sgCR->TypeText("5A\r");
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Register 0xB1 not written: the page shown, page 1, was "
                                                             "not read whole, so the chip may be on another page."});
    EXPECT_EQ(cell(0xB1), "");
    select(0xB2);
    page.sgCR->TypeText("3C");
    select(0xB3);
    select(0xB2);
    ASSERT_EQ(cell(0xB2), "3C") << "typed, not written, not read back";
    editor.CBit7->click();
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.board.scaler.Page(0), pageZero);
    EXPECT_EQ(f.board.scaler.Page(1), pageOne);

    MainWindowBench::Pick(*page.PageSelect, 1);
    ASSERT_EQ(page.lbStatus->Caption(), "  O.K.");
    select(0xB1);
    page.sgCR->TypeText("5A\r");
    EXPECT_EQ(f.board.scaler.Page(1)[0xB1], 0x5A);
    EXPECT_EQ(f.board.scaler.Page(0), pageZero);
}

TEST(RegisterGrid, ASelectionInTheDeviceGridReadsTheScalerIntoTheRegisterGridOnly) {
    GridBench f;
    f.Select(0x31);
    f.board.scaler.Set(0x31, 0x3C);
    f.Main().bench.PageImage[0x31] = 0xEE;  // the device's byte on the IIC Device tab
    f.Main().iicDevice->sgIIC->ClickCell(5, 5);
    EXPECT_EQ(f.Grid().Cells(2, 4), "3C");
    EXPECT_EQ(f.Main().bench.PageImage[0x31], 0xEE);
}

// F1 in the grid and the "Register Help" button tell alike why the help
// file cannot be shown, open no help window, and the program goes on: the
// good file shows its page next.
TEST(RegisterGrid, F1AndTheHelpButtonTellWhyTheHelpFileCannotBeShown) {
    GridBench f;
    const std::filesystem::path folder = f.systemFolder.path();
    const std::string whole = testing_support::Contents(BENCHDESK_HELP_FIXTURE);
    testing_support::WriteBytes(folder / "notes.chm", "plain text, not a help file");
    testing_support::WriteBytes(folder / "window-0.chm", testing_support::HelpFixtureWithWindowSizeZero());
    testing_support::WriteBytes(folder / "cut.chm", whole.substr(0, whole.size() / 2));
    // Its directory cut: chmlib would open it and find no page in it.
    testing_support::WriteBytes(folder / "cut-at-2k.chm", whole.substr(0, 2048));
    auto cannotOpen = [](const std::filesystem::path& file) {
        return "Cannot open the help file " + file.string() + ": not a compiled help file";
    };
    const struct {
        std::filesystem::path file;
        std::string message;
    } files[] = {
        {folder / "missing.chm", "Can not find the help file!"},
        {"", "Can not find the help file!"},
        {folder / "notes.chm", cannotOpen(folder / "notes.chm")},
        // chmlib divides by zero on it: only the reader ends.
        {folder / "window-0.chm", cannotOpen(folder / "window-0.chm")},
        {folder / "cut.chm", cannotOpen(folder / "cut.chm")},
        {folder / "cut-at-2k.chm", cannotOpen(folder / "cut-at-2k.chm")},
    };
    const struct {
        const char* way;
        std::function<void()> ask;
    } ways[] = {
        {"F1", [&] { f.Grid().PressKey(Qt::Key_F1); }},
        {"Register Help", [&] { f.Main().ToolButton1->click(); }},
    };
    vex::RegisterHelp& help = *f.Main().registerHelp;
    f.Select(0x1A);
    for (const auto& way : ways) {
        for (const auto& c : files) {
            SCOPED_TRACE(std::string(way.way) + " on " + c.file.string());
            f.dialogs.ClearCalls();
            f.app.fAdvancedSettingForm->Edit1->SetText(c.file.string());
            way.ask();
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
            EXPECT_FALSE(help.IsHelpWindowOpen());
        }
    }
    f.dialogs.ClearCalls();
    f.app.fAdvancedSettingForm->Edit1->SetText(BENCHDESK_HELP_FIXTURE);
    f.Main().ToolButton1->click();
    EXPECT_TRUE(f.dialogs.Messages().empty());
    ASSERT_TRUE(help.IsHelpWindowOpen());
    EXPECT_EQ(help.ShownPage(), "/reg-6001a.htm");
}

// A help reader slower than its 5 s, or killed, is no damaged file: F1
// and the "Register Help" button tell what happened to the reader, the
// next request shows the page in a new reader, and no reader is left
// behind, running or as a zombie.
TEST(RegisterGrid, ASlowOrKilledHelpReaderIsToldAndTheNextRequestShowsThePage) {
    GridBench f;
    const std::filesystem::path folder = f.systemFolder.path();
    const auto pids = folder / "pids";
    const auto slowOnce = folder / "slow-once";
    const auto killOnce = folder / "kill-once";
    using testing_support::OnceMarked;
    const auto reader = testing_support::WrapHelpReaderIn(
        f.app.services.programFolder, testing_support::NoteReaderIn(pids) + "\n" +
                                          OnceMarked(slowOnce, "exec sleep 60") + "\n" +
                                          OnceMarked(killOnce, "kill -KILL $$"));
    vex::RegisterHelp& help = *f.Main().registerHelp;
    auto ask = [&](const std::function<void()>& way, std::vector<std::string> told, const char* page) {
        f.dialogs.ClearCalls();
        way();
        EXPECT_EQ(f.dialogs.Messages(), told);
        EXPECT_EQ(help.ShownPage(), page);
    };
    auto f1 = [&] { f.Grid().PressKey(Qt::Key_F1); };
    auto helpButton = [&] { f.Main().ToolButton1->click(); };
    const std::string fixture = BENCHDESK_HELP_FIXTURE;
    f.app.fAdvancedSettingForm->Edit1->SetText(fixture);
    f.Select(0x1A);

    testing_support::WriteBytes(slowOnce, "");
    const auto began = std::chrono::steady_clock::now();
    ask(f1, {"Cannot open the help file " + fixture + ": the help reader " + reader.string() + " did not answer within 5 s"},
        "");
    EXPECT_GE(std::chrono::steady_clock::now() - began, platform::HelpViewer::kAnswerBound);
    EXPECT_FALSE(help.IsHelpWindowOpen());
    ask(f1, {}, "/reg-6001a.htm");

    // Killed while the help lies open: reaped without waiting for the
    // next request, which starts a new reader.
    const pid_t open = testing_support::ReadersNotedIn(pids).back();
    ASSERT_EQ(::kill(open, SIGKILL), 0);
    EXPECT_TRUE(testing_support::ProcessGoneWithin(open, std::chrono::seconds(5))) << "left a zombie";
    f.Select(0x31);
    ask(helpButton, {}, "/reg-60031.htm");

    // Killed as it opens the file (another path: a new reader).
    const auto copy = folder / "help.chm";
    std::filesystem::copy_file(fixture, copy);
    f.app.fAdvancedSettingForm->Edit1->SetText(copy.string());
    testing_support::WriteBytes(killOnce, "");
    ask(helpButton,
        {"Cannot open the help file " + copy.string() + ": the help reader " + reader.string() +
         " ended (killed by SIGKILL)"},
        "/reg-60031.htm");
    ask(f1, {}, "/reg-60031.htm");

    // One reader per start: the slow one, the one killed while open, the
    // one after it, the one killed as it opened, and the one that serves
    // now; all but the last are gone.
    const std::vector<pid_t> started = testing_support::ReadersNotedIn(pids);
    ASSERT_EQ(started.size(), 5u);
    for (size_t k = 0; k + 1 < started.size(); ++k)
        EXPECT_TRUE(testing_support::ProcessGoneWithin(started[k], std::chrono::seconds(5))) << started[k];
}

TEST(RegisterGrid, F1OpensTheRegistersHelpWhichFollowsTheSelectionUntilClosed) {
    GridBench f;
    f.app.fAdvancedSettingForm->Edit1->SetText(BENCHDESK_HELP_FIXTURE);
    vex::RegisterHelp& help = *f.Main().registerHelp;
    f.Select(0x1A);
    EXPECT_FALSE(help.IsHelpWindowOpen()) << "a selection alone opens no help";
    f.Grid().PressKey(Qt::Key_F1);
    ASSERT_TRUE(help.IsHelpWindowOpen());
    EXPECT_EQ(help.ShownPage(), "/reg-6001a.htm");

    f.Select(0x31);
    EXPECT_EQ(help.ShownPage(), "/reg-60031.htm") << "the open window follows the selection";

    help.HelpWindow()->close();
    f.Select(0x1A);
    EXPECT_FALSE(help.IsHelpWindowOpen()) << "a closed window stays closed";
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

TEST(RegisterGrid, TheLargeModelsShowTheirFixedTopicUntilTheFullDocumentIsUnlocked) {
    GridBench f;
    f.app.fAdvancedSettingForm->Edit1->SetText(BENCHDESK_HELP_FIXTURE);
    f.Main().controlRegister->ModelSlot = 10;
    f.Select(0x31);
    f.Grid().PressKey(Qt::Key_F1);
    EXPECT_EQ(f.Main().registerHelp->ShownPage(), "/slot10.htm");
    f.app.settings.FullSpecHelp = 1;
    f.Grid().PressKey(Qt::Key_F1);
    EXPECT_EQ(f.Main().registerHelp->ShownPage(), "/reg-a0031.htm");
}

// The colour the grid has painted on the screen inside a register's cell,
// once the repaints the program asked for have run: what the user sees, not
// a fresh rendering.
QColor ShownColour(ui::StringGrid& grid, uint8_t reg) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget& window = *grid.window();
    const auto* screen = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    if (screen == nullptr) return {};
    const QRect cell = grid.CellRect(reg % 16 + 1, reg / 16 + 1);
    const QPoint at = grid.mapTo(&window, cell.bottomRight() - QPoint(2, 2));
    return screen->pixelColor(at * window.devicePixelRatio());
}

// Enter on a link that reports the write as failed: the status says so, and
// the page image, and with it the register's colour mark, stay as they were;
// moving on then reads nothing into the image either.
struct FailedWriteCase {
    const char* name;
    int link;
    std::function<void(GridBench&)> fault;  // none: the write goes through
    std::vector<std::string> linkMessages;  // what the link itself says
};

class RegisterGridFailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

INSTANTIATE_TEST_SUITE_P(
    Faults, RegisterGridFailedWrite,
    ::testing::Values(
        FailedWriteCase{"Written", vex::kCommIic, {}, {}},
        FailedWriteCase{"NoAcknowledge", vex::kCommIic,
                        [](GridBench& f) { f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true); }, {}},
        FailedWriteCase{"PrinterPortGone", vex::kCommIic,
                        [](GridBench& f) { f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false); }, {}},
        FailedWriteCase{"BridgeGone", vex::kCommUsb,
                        [](GridBench& f) { f.board.SetLinkConnected(board::SimBoard::Link::Usb, false); },
                        {"Sorry,The device has not installed yet"}},
        FailedWriteCase{"SerialPortGone", vex::kCommRs232,
                        [](GridBench& f) { f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1); },
                        {testing_support::SerialPortNotOpenedBox(), testing_support::SerialPortNotOpenedBox()}}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& info) { return std::string(info.param.name); });

TEST_P(RegisterGridFailedWrite, TheStatusSaysSoAndTheMarkStaysNotWritten) {
    const FailedWriteCase& c = GetParam();
    GridBench f(c.link);
    // The link's change closed the main window: open it again.
    if (!f.Main().isVisible()) f.app.fConfigForm->ButtonConfigurationClick();
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    page.ColorMark->click();
    page.bbRead->click();  // nothing changed since the first Read: no marks
    const uint8_t before = f.Main().bench.PageImage[0x31];
    ASSERT_NE(before, 0xA5);
    ASSERT_NE(ShownColour(f.Grid(), 0x31), QColor(255, 0, 0));
    if (c.fault) c.fault(f);

    f.Type(0x31, "A5\r");
    const bool written = !c.fault;
    EXPECT_EQ(page.lbStatus->Caption(), written ? "  O.K." : "  Write failed");
    EXPECT_EQ(f.Main().bench.PageImage[0x31], written ? 0xA5 : before);
    EXPECT_EQ(f.app.cellRecord.LastWrittenValue, written ? 0xA5 : 0x00);
    f.Grid().viewport()->update();
    EXPECT_EQ(ShownColour(f.Grid(), 0x31) == QColor(255, 0, 0), written) << "red: written and changed";

    f.Select(0x42);
    if (!written) {
        EXPECT_EQ(page.lbStatus->Caption(), "  Read failed");
        EXPECT_EQ(f.Main().bench.PageImage[0x31], before) << "what a failed read gave is no register value";
        EXPECT_EQ(f.board.scaler.Get(0x31), before);
    }
    EXPECT_EQ(f.dialogs.Messages(), c.linkMessages);
}

TEST(RegisterMarks, EveryReadRepaintsTheMarksOfCellsWhoseTextStaysTheSame) {
    GridBench f;
    f.Main().controlRegister->ColorMark->click();
    ASSERT_EQ(f.Main().controlRegister->ColorMarkEnabled, 1);
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    const QColor red(255, 0, 0);
    const auto redCells = [&] {
        std::vector<int> cells;
        for (int reg = 0; reg < 256; ++reg) {
            if (ShownColour(f.Grid(), static_cast<uint8_t>(reg)) == red) cells.push_back(reg);
        }
        return cells;
    };
    // Plain registers of the 6620K: no port, nothing that changes by itself.
    const auto change = [&](uint8_t reg) { f.board.scaler.Set(reg, static_cast<uint8_t>(f.board.scaler.Get(reg) ^ 0xFF)); };
    change(0x60);
    change(0x61);
    page.bbRead->click();
    EXPECT_EQ(redCells(), (std::vector<int>{0x60, 0x61}));

    page.bbRead->click();
    EXPECT_EQ(redCells(), std::vector<int>{}) << "nothing changed: no cell stays red";

    change(0x61);
    change(0x70);
    page.bbRead->click();
    EXPECT_EQ(redCells(), (std::vector<int>{0x61, 0x70}));
}

// A page read that failed leaves the cells without a value: a marked
// register (a port pair's, sky blue) paints neither its colour nor an image
// byte into its empty cell.
TEST(RegisterMarks, ACellWithoutAValueCarriesNoMark) {
    MainWindowBench f(9);  // the model a silent bus is taken for, too
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    page.bbRead->click();
    page.ColorMark->click();
    const QColor skyBlue(166, 202, 240);
    int marked = -1;
    for (int reg = 0; reg < 256 && marked < 0; ++reg) {
        if (ShownColour(*page.sgCR, static_cast<uint8_t>(reg)) == skyBlue) marked = reg;
    }
    ASSERT_GE(marked, 0) << "a port pair's register";
    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    page.bbRead->click();
    ASSERT_EQ(page.lbStatus->Caption(), "  Read failed");
    const auto cell = GridBench::CellOf(static_cast<uint8_t>(marked));
    EXPECT_EQ(page.sgCR->Cells(cell.first, cell.second), "");
    EXPECT_NE(ShownColour(*page.sgCR, static_cast<uint8_t>(marked)), skyBlue);
}

TEST(RegisterMarks, TheFirstRuleThatAppliesWins) {
    vex::BenchState bench;
    bench.PageImage[0x10] = 1;  // differs from the previous image
    bench.PageImage[0x1B] = 1;  // an access port's data register of slot 7 (6620K), and changed
    bench.PageImage[0x04] = 1;  // changes by itself on slot 7, and changed
    bench.DiffList[0] = 0x40;
    const vex::MarkSettings marks{false, true, false, 1, 7};
    struct Case {
        const char* name;
        int reg;
        vex::MarkSettings settings;
        int diffCount;
        vex::RegisterMark mark;
    };
    vex::MarkSettings compare = marks;
    compare.compareMarking = true;
    vex::MarkSettings off = marks;
    off.colorMarkEnabled = false;
    vex::MarkSettings beforeRead = marks;
    beforeRead.firstReadPending = true;
    const Case cases[] = {
        {"changed", 0x10, marks, 0, vex::RegisterMark::Changed},
        {"unchanged", 0x11, marks, 0, vex::RegisterMark::None},
        {"access port over changed", 0x1B, marks, 0, vex::RegisterMark::PortPair},
        {"changing by itself", 0x04, marks, 0, vex::RegisterMark::None},
        {"compare difference", 0x40, compare, 1, vex::RegisterMark::CompareDifference},
        {"compare hides the other marks", 0x10, compare, 1, vex::RegisterMark::None},
        {"a compare without differences", 0x10, compare, 0, vex::RegisterMark::Changed},
        {"marks off", 0x10, off, 0, vex::RegisterMark::None},
        {"before the first Read", 0x1B, beforeRead, 0, vex::RegisterMark::None},
    };
    for (const Case& c : cases) {
        bench.DiffCount = c.diffCount;
        EXPECT_EQ(vex::MarkOf(c.reg, bench, c.settings), c.mark) << c.name;
    }
}

}  // namespace
