// The PLQ ISP window on the simulated PLQ830M and PLQ840M through the pins:
// load, ISP mode, Run and the page views, driven as a user would.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>
#include <memory>
#include <optional>

#include "board/PlqIspChip.h"
#include "flashwriter/PageBox.h"
#include "platform/SharedPort.h"
#include "tests/flashwriter/FlashPenProgramFixture.h"
#include "tests/support/ActionTime.h"
#include "tests/support/PortHolder.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/ShownMessageBoxes.h"
#include "tests/support/SignalLoop.h"
#include "tests/support/UnreadFiles.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/MenuBar.h"
#include "ui/PrintArea.h"
#include "ui/QtDialogs.h"
#include "ui/ProgramEnd.h"
#include "ui/RadioButton.h"
#include "flashwriter/Version.h"

namespace {

using board::PlqIspChip;
using flashwriter_test::FlashPenProgramFixture;

std::vector<uint8_t> Pattern(size_t n, int seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return bytes;
}

// What the box at a writer window's end says after its first words.
const std::string kIspModeKept =
    ", and the monitor's firmware does not run until it leaves it. To leave ISP mode, power the monitor off and on, "
    "or open the PLQ window again (\"PLQ830MV\" or \"PLQ840MV\" in the chooser) and choose \"quit isp mode\".";

struct PlqWindowTest : ::testing::Test {
    explicit PlqWindowTest(PlqIspChip::Model model = PlqIspChip::Model::Plq830)
        : chip(std::make_unique<PlqIspChip>(model, std::vector<uint8_t>{0x5A, 0xC3, 0x3C})) {
        chip->AttachTo(f.bus);
        f.Start();
        window = &f.OpenPlq(model == PlqIspChip::Model::Plq840 ? 1 : 0);
    }
    void Load(const std::string& name, const std::string& bytes) {
        testing_support::WriteBytes(f.folder / name, bytes);
        f.dialogs.AnswerOpenFile((f.folder / name).string());
        window->Command1->Click();
    }
    void EnterIsp() {
        window->Option4->SetChecked(true);
        ASSERT_EQ(window->Label2->Caption(), "isp mode is exist");
        f.bus.ClearLog();
    }
    void PageKey(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->Text1, &press);
    }
    std::string Page() const { return window->Text1->PageText(); }
    int Count(const std::string& transaction) const {
        const auto log = f.Transactions();
        return static_cast<int>(std::count(log.begin(), log.end(), transaction));
    }

    FlashPenProgramFixture f;
    std::unique_ptr<PlqIspChip> chip;
    flashpen::Form1* window = nullptr;
};

TEST_F(PlqWindowTest, TheFileMenuLoadsThroughItsSubmenuWithCompressedLoadsOff) {
    ui::Menu* file = window->MainMenu->Menus()[0].get();
    ASSERT_EQ(file->Submenus().size(), 2u);
    EXPECT_EQ(file->Submenus()[0]->Caption(), "Load File");
    EXPECT_EQ(file->Submenus()[1]->Caption(), "Save File");
    EXPECT_FALSE(window->Lcf->Enabled());
    EXPECT_TRUE(window->Lnf->Enabled());
    EXPECT_FALSE(window->SaveBin->Enabled());
    EXPECT_EQ(window->ExitItem->Shortcut(), "Ctrl+X");
    const std::string image(256, '\x5A');
    testing_support::WriteBytes(f.folder / "menu.bin", image);
    f.dialogs.AnswerOpenFile((f.folder / "menu.bin").string(), 2);
    window->Lnf->Click();
    EXPECT_EQ(f.dialogs.PendingAnswers(), 0u);
    EXPECT_EQ(window->Text2->Text(), (f.folder / "menu.bin").string());
    // A cancelled dialog empties the file box.
    f.dialogs.AnswerOpenFile(std::nullopt);
    window->Lnf->Click();
    EXPECT_EQ(window->Text2->Text(), "");
}

TEST_F(PlqWindowTest, LoadEnterAndProgramEndsOutOfIspModeWithWriteOk) {
    const auto image = Pattern(0x1234, 3);
    Load("image.hex", testing_support::IntelHexOf(image));
    EXPECT_EQ(window->Text2->Text(), (f.folder / "image.hex").string());
    EXPECT_EQ(window->Text4->Text(), "1233");
    EXPECT_EQ(window->Text5->Text(), testing_support::UpperHex(f.Pen().SwCrc, 1));
    EXPECT_TRUE(f.program.ImageLoaded);

    EnterIsp();
    EXPECT_TRUE(chip->InIspMode());
    window->Command4->Click();

    EXPECT_EQ(window->Label2->Caption(), "isp mode is out");
    EXPECT_EQ(window->Label3->Caption(), "Write Ok");
    EXPECT_FALSE(chip->InIspMode());
    EXPECT_TRUE(window->Option5->Checked());
    EXPECT_EQ(Count("S @96+ 48+ 00- P"), 1);
    EXPECT_EQ(Count("S @96- P"), 1) << "the second quit finds the chip out of ISP mode";
    EXPECT_EQ(window->Text6->Text(), window->Text5->Text());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), chip->Bank(0).begin()));
}

// SIGTERM or SIGINT while Run programs the chip is the user closing the
// chooser: the run goes to its end (program, CRC check and quit), then the
// program ends as main ends it. The chip holds the image, out of ISP mode.
void ProgramWhileASignalComes(PlqWindowTest& t, int signal) {
    const auto image = Pattern(0x1234, 3);
    t.Load("image.hex", testing_support::IntelHexOf(image));
    t.EnterIsp();
    testing_support::SignalLoop loop;
    t.f.onEnd = ui::EndProgramNow;
    t.f.bus.AtTransaction(10, [signal] { std::raise(signal); });
    const int ended = loop.Run([&] { return loop.signalClose.Exec([&t] { t.f.program.CloseMainWindow(); }); },
                               [&t] { t.window->Command4->Click(); });
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(t.f.ends, 1);
    EXPECT_EQ(t.window->Label3->Caption(), "Write Ok");
    EXPECT_FALSE(t.chip->InIspMode());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), t.chip->Bank(0).begin()));
}

TEST_F(PlqWindowTest, SigtermWhileProgrammingEndsTheProgramAfterTheRunOutOfIspMode) {
    ProgramWhileASignalComes(*this, SIGTERM);
}

TEST_F(PlqWindowTest, SigintWhileProgrammingEndsTheProgramAfterTheRunOutOfIspMode) {
    ProgramWhileASignalComes(*this, SIGINT);
}

// A port whose reads stop working part-way (the device unplugged): no
// acknowledge and no CRC byte comes from a read that failed, so the program
// action never ends in "Write Ok". Failing from the start, the erase fails
// and the action ends there in ISP mode, the H/W CRC box keeping the last
// CRC read; failing later, the box shows no value, and the quit after it,
// whose acknowledge could not be read either, is told as a link failure
// with ISP mode kept, never as "isp mode is out". A healthy run first fills
// the box with the chip's CRC.
TEST_F(PlqWindowTest, ProgramOnAPortWhoseReadsFailEndsInCrcError) {
    Load("image.hex", testing_support::IntelHexOf(Pattern(0x1234, 3)));
    // Healthy, then failing from the first access, in the pages, in the
    // chip's CRC read.
    for (const std::optional<int> accesses : {std::optional<int>(), std::optional<int>(0),
                                              std::optional<int>(30000), std::optional<int>(171900)}) {
        SCOPED_TRACE(accesses.value_or(-1));
        f.wiring.SetReadsFailAfter(std::nullopt);
        // The user leaves ISP mode as far as the chip is concerned and enters
        // it again. After a failed run the first quit meets the bus as the
        // failed read left it, mid-byte: the chip does not take it, and it is
        // told as lost; the user chooses it once more.
        window->Option5->SetChecked(true);
        if (window->Label2->Caption() == "quit isp: link failed") window->Option5->SetChecked(true);
        ASSERT_EQ(window->Label2->Caption(), "isp mode is out");
        ASSERT_FALSE(chip->InIspMode());
        EnterIsp();
        f.wiring.SetReadsFailAfter(accesses);
        window->Command4->Click();
        if (!accesses) {
            EXPECT_EQ(window->Label3->Caption(), "Write Ok");
            EXPECT_EQ(window->Label2->Caption(), "isp mode is out");
            EXPECT_EQ(window->Text6->Text(), window->Text5->Text());
            continue;
        }
        if (*accesses == 0) {
            EXPECT_EQ(window->Label3->Caption(), "Blank fail");
            EXPECT_EQ(window->Label2->Caption(), "program:isp mode is exist");
            EXPECT_EQ(window->Text6->Text(), window->Text5->Text());
            EXPECT_TRUE(f.Pen().IspActive);
            continue;
        }
        EXPECT_EQ(window->Label3->Caption(), "CRC Error");
        EXPECT_EQ(window->Label2->Caption(), "quit isp: link failed");
        EXPECT_EQ(window->Text6->Text(), "");
        EXPECT_TRUE(f.Pen().IspActive);
        EXPECT_FALSE(window->Option5->Checked());
    }
}

// The board falls silent in the pages of a run (the cable pulled): the run
// ends in "CRC Error", its quit is told as lost on the link, never "isp mode
// is out" over a chip that stays in ISP mode, and File > Exit says the chip
// may still be in it.
TEST_F(PlqWindowTest, ABoardThatFallsSilentInARunLeavesTheChipToldInIspMode) {
    Load("image.hex", testing_support::IntelHexOf(Pattern(0x1234, 3)));
    EnterIsp();
    f.bus.FallSilentAfter(5);
    window->Command4->Click();
    EXPECT_EQ(window->Label3->Caption(), "CRC Error");
    EXPECT_EQ(window->Label2->Caption(), "quit isp: link failed");
    EXPECT_EQ(window->Label2->FontColor(), ui::color::Red);
    EXPECT_TRUE(chip->InIspMode());
    window->ExitItem->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"quit isp: link failed\n\nThe chip may still be in ISP mode" + kIspModeKept});
}

// A HEX file with a line that is no valid record is refused whole, its line
// named; nothing of it is loaded, so nothing reaches the chip.
TEST_F(PlqWindowTest, AHexFileWithABadLineIsRefusedAndNothingIsProgrammed) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"0400100001020304E2", "the line does not start with ':'"},
        {":0400100001020304E3", "bad checksum"},
        {":04001000010203", "record cut short"},
        {":04001000010G0304E2", "'G' is not a hex digit"},
    };
    EnterIsp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        f.dialogs.ClearCalls();
        Load("bad.hex", ":0100000055AA\r\n" + std::string(c.line) + "\r\n:00000001FF\r\n");
        window->Command4->Click();  // "Program"
        EXPECT_EQ(f.dialogs.Messages(),
                  (std::vector<std::string>{"HEX file error in line 2 of " + (f.folder / "bad.hex").string() + ": " +
                                                c.reason,
                                            "the hexfile is not load"}));
        EXPECT_FALSE(f.program.ImageLoaded);
        EXPECT_TRUE(f.Transactions().empty());
    }
    EXPECT_TRUE(std::all_of(chip->Bank(0).begin(), chip->Bank(0).end(), [](uint8_t b) { return b == 0xFF; }));
}

// The loaders' "error!!!" lines, on both writer windows as shown: inside the
// client area, below the menu bar, over no control, the newest when more
// were printed than fit.
TEST(FlashPenWindows, ErrorLinesShowInsideTheClientAreaBelowTheMenuBarAndOverNoControl) {
    for (const bool ksx : {false, true}) {
        SCOPED_TRACE(ksx ? "KSX7310Write" : "Form1");
        FlashPenProgramFixture f;
        f.Start();
        ui::Form* form = nullptr;
        ui::PrintArea* surface = nullptr;
        QWidget* menu = nullptr;
        ui::Button* load = nullptr;
        if (ksx) {
            flashpen::KSX7310Write& w = f.OpenKsx();
            form = &w;
            surface = w.Surface;
            menu = w.MainMenu;
            load = w.Com64K;
        } else {
            flashpen::Form1& w = f.OpenPlq(0);
            form = &w;
            surface = w.Surface;
            menu = w.MainMenu;
            load = w.Command1;
        }
        testing_support::WriteBytes(f.folder / "bad.hex", "0400100001020304E2\r\n");
        const int printed = 20;
        for (int i = 0; i < printed; ++i) {
            f.dialogs.AnswerOpenFile((f.folder / "bad.hex").string());
            load->Click();
        }
        form->show();
        QApplication::processEvents();
        const std::vector<QRect> lines = surface->ShownLineRects();
        ASSERT_FALSE(lines.empty());
        EXPECT_LT(lines.size(), static_cast<size_t>(printed)) << "only the newest that fit";
        for (const QRect& line : lines) {
            EXPECT_TRUE(form->rect().contains(line));
            EXPECT_GT(line.top(), menu->geometry().bottom());
            for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control == surface || control->isHidden()) continue;
                EXPECT_FALSE(control->geometry().intersects(line)) << control->metaObject()->className();
            }
        }
        form->hide();
    }
}

TEST_F(PlqWindowTest, RunOutsideIspModeSendsNothingAndRunWithoutImageAsksForIt) {
    window->Command4->Click();
    EXPECT_EQ(window->Label2->Caption(), "isp mode is not exist");
    EXPECT_TRUE(f.trace.empty());
    EnterIsp();
    window->Command4->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"the hexfile is not load"});
    EXPECT_TRUE(f.Transactions().empty());
}

TEST_F(PlqWindowTest, PageReadTakesLowerCaseDigitsAndShowsThePage) {
    EnterIsp();
    window->Option9->SetChecked(true);
    f.dialogs.AnswerInput("a5");
    window->Command4->Click();
    EXPECT_EQ(f.dialogs.Calls().back().text, "please input you want read page number:(00-FF)");
    EXPECT_EQ(f.program.ReadPage, 0xA5);
    EXPECT_EQ(Count("S @96+ 00+ A5+ P"), 1);
    EXPECT_EQ(Page().substr(0, Page().find("\r\n")), "this is A5  page (Read Page Code)");
    EXPECT_NE(Page().find("\r\n000A500    FF FF "), std::string::npos);

    // A failed read says so in red and leaves the box.
    const std::string shown = Page();
    chip->SetAbsent(true);
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(window->Label3->Caption(), "Page Read fail");
    EXPECT_EQ(window->Label3->FontColor(), ui::color::Red);
    EXPECT_EQ(Page(), shown);
    // The page number stays on the page shown, so the next step reads A6,
    // and a page read through Run that fails leaves it too.
    EXPECT_EQ(f.program.ReadPage, 0xA5);
    chip->SetAbsent(false);
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(Page().substr(0, Page().find("\r\n")), "this is A6  page (Read Page Code)");
    chip->SetAbsent(true);
    f.dialogs.AnswerInput("10");
    window->Command4->Click();
    EXPECT_EQ(window->Label3->Caption(), "Page Read fail");
    EXPECT_EQ(f.program.ReadPage, 0xA6);
}

// The quit that the "quit isp mode" option and File > Exit send, on a port
// whose reads fail: told as a link failure (at exit in a box, as the
// window goes with its status line), ISP mode kept, the option not left
// selected, and no second quit.
TEST_F(PlqWindowTest, AQuitWhoseAcknowledgeCannotBeReadKeepsIspMode) {
    EnterIsp();
    f.wiring.SetReadsFailAfter(0);
    window->Option5->SetChecked(true);
    EXPECT_EQ(window->Label2->Caption(), "quit isp: link failed");
    EXPECT_EQ(window->Label2->FontColor(), ui::color::Red);
    EXPECT_FALSE(window->Option5->Checked());
    EXPECT_TRUE(f.Pen().IspActive);
    EXPECT_EQ(f.Transactions().size(), 1u);
    window->ExitItem->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"quit isp: link failed\n\nThe chip may still be in ISP mode" + kIspModeKept});
    EXPECT_TRUE(f.Pen().IspActive);
}

// Every way the PLQ window or the program ends while the chip is in ISP
// mode shows a box that names the mode and how to leave it, first with the
// refused quit when there was one ("isp mode is not out"); a quit the chip
// takes ends silently. Only File > Exit sends a quit; closing the window,
// the chooser opening the KSX7310 writer and the program's end send none.
TEST(PlqWindowEnds, AChipLeftInIspModeIsToldAtEveryEnd) {
    const std::string stays = "The chip stays in ISP mode" + kIspModeKept;
    const std::string refused = "isp mode is not out\n\n" + stays;
    struct End {
        const char* name;
        bool refuseQuit;
        bool quitFirst;  // "quit isp mode" before the end
        std::function<void(FlashPenProgramFixture&)> end;
        std::vector<std::string> told;
        bool quitSent;
    };
    const auto exitItem = [](FlashPenProgramFixture& f) { f.program.LoadedPlqWindow()->ExitItem->Click(); };
    const auto closeBox = [](FlashPenProgramFixture& f) { f.program.LoadedPlqWindow()->Close(); };
    const auto chooseKsx = [](FlashPenProgramFixture& f) { f.program.StartWindow()->Command3->Click(); };
    const auto exitButton = [](FlashPenProgramFixture& f) { f.program.StartWindow()->Command4->Click(); };
    const auto closeChooser = [](FlashPenProgramFixture& f) { f.program.StartWindow()->Close(); };
    const End ends[] = {
        {"File > Exit, quit refused", true, false, exitItem, {refused}, true},
        {"File > Exit, quit taken", false, false, exitItem, {}, true},
        {"closed after a refused quit", true, true, closeBox, {refused}, false},
        {"closed in ISP mode", false, false, closeBox, {stays}, false},
        {"closed after a quit taken", false, true, closeBox, {}, false},
        {"the chooser opens the KSX7310 writer", false, false, chooseKsx, {stays}, false},
        {"the chooser's EXIT", true, true, exitButton, {refused}, false},
        {"the chooser closed", false, false, closeChooser, {stays}, false},
        {"the chooser's EXIT after a quit taken", false, true, exitButton, {}, false},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        FlashPenProgramFixture f;
        PlqIspChip chip(PlqIspChip::Model::Plq830, {0x5A, 0xC3, 0x3C});
        chip.AttachTo(f.bus);
        f.Start();
        flashpen::Form1& window = f.OpenPlq(0);
        window.Option4->SetChecked(true);
        ASSERT_TRUE(chip.InIspMode());
        chip.RefuseQuit(e.refuseQuit);
        if (e.quitFirst) {
            window.Option5->SetChecked(true);
            ASSERT_EQ(window.Label2->Caption(), e.refuseQuit ? "isp mode is not out" : "isp mode is out");
        }
        f.bus.ClearLog();
        f.dialogs.ClearCalls();
        e.end(f);
        EXPECT_EQ(f.dialogs.Messages(), e.told);
        const auto log = f.Transactions();
        EXPECT_EQ(std::count(log.begin(), log.end(), "S @96+ 48+ 00" + std::string(e.refuseQuit ? "+" : "-") + " P") > 0,
                  e.quitSent);
        EXPECT_EQ(chip.InIspMode(), e.refuseQuit || (!e.quitFirst && !e.quitSent));
        EXPECT_TRUE(f.program.LoadedPlqWindow() == nullptr || f.program.Ended()) << "the window went";
    }
}

// The same box as the user meets it: a real message box while the PLQ
// window still shows, at File > Exit after a refused quit and at the
// chooser's EXIT with the chip in ISP mode; the window goes once it is read.
TEST(PlqWindowEnds, AChipLeftInIspModeIsARealMessageBoxWhileTheWindowShows) {
    const std::pair<std::function<void(FlashPenProgramFixture&)>, const char*> ends[] = {
        {[](FlashPenProgramFixture& f) { f.program.LoadedPlqWindow()->ExitItem->Click(); },
         "isp mode is not out\n\nThe chip stays in ISP mode, "},
        {[](FlashPenProgramFixture& f) { f.program.StartWindow()->Command4->Click(); }, "The chip stays in ISP mode, "},
    };
    for (const auto& [end, opening] : ends) {
        ui::QtDialogs qt(flashpen::kProgramTitle);
        FlashPenProgramFixture f(true, &flashwriter_test::kPlqSecurity, &qt);
        PlqIspChip chip(PlqIspChip::Model::Plq830, {0x5A, 0xC3, 0x3C});
        chip.AttachTo(f.bus);
        f.Start();
        flashpen::Form1& window = f.OpenPlq(0);
        window.Option4->SetChecked(true);
        chip.RefuseQuit(true);
        std::vector<std::string> boxes;
        QTimer reader;
        reader.setInterval(0);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            for (QMessageBox* box : testing_support::ShownMessageBoxes()) {
                EXPECT_TRUE(window.isVisible()) << "the window still shows";
                boxes.push_back(box->text().toStdString());
                box->accept();
            }
        });
        reader.start();
        end(f);
        reader.stop();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], opening + kIspModeKept.substr(2));
        EXPECT_TRUE(chip.InIspMode());
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(PlqWindowTest, ImagePageViewTextAndPageKeysClampAndLeavePageLoad) {
    const auto image = Pattern(0x2000, 1);
    Load("image.bin", std::string(image.begin(), image.end()));
    EnterIsp();
    window->Option10->SetChecked(true);
    f.dialogs.AnswerInput("10");
    window->Command4->Click();
    std::string expected = "this is 10  page (Load Hex File Code)\r\n";
    for (int row = 0; row < 16; ++row) {
        expected += "000" + testing_support::UpperHex(static_cast<unsigned>(0x1000 + 16 * row), 1) + "    ";
        for (int i = 0; i < 16; ++i) expected += testing_support::UpperHex(image[0x1000 + 16 * row + i], 2) + " ";
        expected += "\r\n";
    }
    EXPECT_EQ(Page(), expected);

    f.dialogs.AnswerInput("FF");
    window->Command4->Click();
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(f.program.LoadPage, 0xFF);
    EXPECT_EQ(Page().substr(0, 22), "this is FF  page (Load");
    f.dialogs.AnswerInput("00");
    window->Command4->Click();
    PageKey(Qt::Key_PageUp);
    EXPECT_EQ(f.program.LoadPage, 0);
    EXPECT_EQ(Page().substr(0, 21), "this is 0  page (Load");

    // "Program" still shown selected: the next Run is a page load.
    window->Option8->SetChecked(true);
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(f.program.IspOperation, 5);
    EXPECT_TRUE(f.Transactions().empty());

    // A chip page read that fails leaves the image view the box shows: the
    // page keys go on stepping its pages.
    chip->SetAbsent(true);
    window->Option9->SetChecked(true);
    f.dialogs.AnswerInput("20");
    window->Command4->Click();
    EXPECT_EQ(window->Label3->Caption(), "Page Read fail");
    f.bus.ClearLog();
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(Page().substr(0, 21), "this is 2  page (Load");
    EXPECT_TRUE(f.Transactions().empty());
}

TEST_F(PlqWindowTest, PageDownWithoutViewResetsBothPagesAndShowsNothing) {
    EnterIsp();
    f.program.ReadPage = 7;
    f.program.LoadPage = 9;
    const std::string shown = Page();
    PageKey(Qt::Key_PageDown);
    EXPECT_EQ(f.program.ReadPage, 0);
    EXPECT_EQ(f.program.LoadPage, 0);
    EXPECT_EQ(Page(), shown);
    EXPECT_TRUE(f.Transactions().empty());
}

TEST_F(PlqWindowTest, PageEraseAsksAgainForAShortAddress) {
    EnterIsp();
    window->Option6->SetChecked(true);
    f.dialogs.AnswerInput("12");
    f.dialogs.AnswerInput("0100");
    f.dialogs.AnswerInput("017F");
    window->Command4->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"please input four word HEX number:(0000-FFFF)"});
    EXPECT_EQ(window->Label2->Caption(), "page erase:isp mode is  exist");
    EXPECT_EQ(Count("S @96+ 30+ 02+ P"), 1);
    EXPECT_EQ(window->Label3->Caption(), "page erase ok");
}

TEST_F(PlqWindowTest, EmptyRawFileShowsEightFsAndARefusedLoadChangesNoBox) {
    Load("empty.bin", "");
    EXPECT_EQ(window->Text4->Text(), "FFFFFFFF");
    EXPECT_TRUE(f.program.ImageLoaded);

    f.program.ImageLoaded = false;
    Load("bad.hex", ":0400000001\r\n");
    EXPECT_EQ(window->Text4->Text(), "FFFFFFFF");
    EXPECT_EQ(window->Text2->Text(), (f.folder / "empty.bin").string());
    EXPECT_FALSE(f.program.ImageLoaded);
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
}

// Each open box of the program (the PLQ830M image, the PLQ840M pair, the
// KSX7310 bank) refuses unread a 1 GB file and a FIFO, with its message, and
// says what a raw load of HEX text is; no box and no load flag changes.
TEST(FlashPenOpenBoxes, AHugeFileAFifoAndHexTextForTheRawLoaderAreRefused) {
    FlashPenProgramFixture f;
    f.Start();
    namespace fs = std::filesystem;
    std::vector<std::pair<fs::path, std::string>> cases;
    for (const char* ending : {"hex", "bin", "H00", "B00"}) {
        const fs::path big = testing_support::MakeSparseFile(f.folder / (std::string("big.") + ending));
        const bool hex = ending[0] == 'h' || ending[0] == 'H';
        cases.emplace_back(big, (hex ? "HEX file larger than 1 MB, more than a 64 KB image takes: "
                                     : "Image larger than 64 KB: ") + big.string());
        const fs::path fifo = testing_support::MakeFifo(f.folder / (std::string("fifo.") + ending));
        cases.emplace_back(fifo, "Cannot read " + fifo.string() + ": not a regular file");
    }
    const fs::path hexText = f.folder / "image.bin";
    testing_support::WriteBytes(hexText, testing_support::IntelHexOf(std::vector<uint8_t>(65536, 0x5A)));
    cases.emplace_back(hexText, "Not a raw binary image: " + hexText.string() +
                                    " is Intel HEX text, and its extension chose the raw loader. Load it under a "
                                    "name ending in .hex (.H00 and .H01 for a PLQ840M pair).");

    // What a load shows: the file box and the loaded flag.
    const auto plqShown = [&] {
        return f.program.LoadedPlqWindow()->Text2->Text() + (f.program.ImageLoaded ? " loaded" : "");
    };
    struct Box {
        const char* name;
        std::function<void()> open;
        std::function<std::string()> shown;
    };
    const Box boxes[] = {
        {"PLQ830M image", [&] { f.OpenPlq(0).Command1->Click(); }, plqShown},
        {"PLQ840M pair", [&] { f.OpenPlq(1).Command1->Click(); }, plqShown},
        {"KSX7310 bank", [&] { f.OpenKsx().Com64K->Click(); },
         [&] {
             return f.program.LoadedKsxWindow()->Bank1File->Text() + (f.program.KsxBank1Loaded ? " loaded" : "");
         }},
    };
    for (const Box& box : boxes) {
        for (const auto& [path, message] : cases) {
            const std::string ending = path.extension().string();
            const bool pairName = ending == ".H00" || ending == ".B00";
            if (pairName != (std::string(box.name) == "PLQ840M pair")) continue;
            SCOPED_TRACE(std::string(box.name) + ": " + path.filename().string());
            f.dialogs.ClearCalls();
            f.dialogs.AnswerOpenFile(std::nullopt);
            box.open();  // cancelled: the window opens as it is
            const std::string before = box.shown();
            f.dialogs.AnswerOpenFile(path.string());
            const testing_support::ReadMeter meter;
            box.open();
            if (path != hexText) {
                EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
            }
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{message});
            EXPECT_EQ(box.shown(), before);
        }
    }
}

struct Plq840WindowTest : PlqWindowTest {
    Plq840WindowTest() : PlqWindowTest(PlqIspChip::Model::Plq840) {}
};

TEST_F(Plq840WindowTest, PairLoadsIntoBothBanksAndProgramsWithWriteOk) {
    const auto bank0 = Pattern(0x300, 5);
    const auto bank1 = Pattern(0x180, 9);
    testing_support::WriteBytes(f.folder / "pair.H01", testing_support::IntelHexOf(bank1));
    Load("pair.H00", testing_support::IntelHexOf(bank0));
    EXPECT_EQ(window->Text4->Text(), "2FF  17F");
    EXPECT_EQ(window->Text2->Text(), (f.folder / "pair.H00").string());

    EnterIsp();
    window->Command4->Click();
    EXPECT_EQ(window->Label2->Caption(), "isp mode is out");
    EXPECT_EQ(window->Label3->Caption(), "Write Ok");
    EXPECT_TRUE(std::equal(bank0.begin(), bank0.end(), chip->Bank(0).begin()));
    EXPECT_TRUE(std::equal(bank1.begin(), bank1.end(), chip->Bank(1).begin()));

    // The pair lives in the bank buffers: a page load shows 0xFF.
    window->Option4->SetChecked(true);
    window->Option10->SetChecked(true);
    f.dialogs.AnswerInput("00");
    window->Command4->Click();
    EXPECT_NE(Page().find("\r\n0000    FF FF FF "), std::string::npos);
}

// flashpen beside a program that holds the printer port (vexbench in the
// middle of a run): every action of the PLQ window ends at its refused
// claim and is told once, by the port's notice, within a second of the
// claim's bound. Nothing is sent, the chip and ISP mode stay as they were,
// and no status line tells a failure or a change of ISP mode: nothing
// happened to the chip. Once the port is let go, the actions go through.
TEST_F(PlqWindowTest, EveryActionBesideAHolderIsToldOnceAndOnlyThatAndSendsNothing) {
    const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
    f.wiring.ShareClaimsThrough(lock);
    const auto image = Pattern(0x300, 4);
    Load("image.bin", std::string(image.begin(), image.end()));
    struct Action {
        const char* name;
        std::function<void()> press;
        const char* modeLine;  // what the mode line shows before the first transfer
    };
    const auto run = [this](ui::RadioButton* operation) {
        return [this, operation] {
            operation->SetChecked(true);
            window->Command4->Click();
        };
    };
    const auto besideAHolder = [&](const std::vector<Action>& actions, bool inIspMode) {
        testing_support::PortHolder other(lock);
        ASSERT_TRUE(other.Holding());
        for (const Action& action : actions) {
            SCOPED_TRACE(action.name);
            f.trace.clear();
            f.bus.ClearLog();
            f.dialogs.ClearCalls();
            const std::string page = Page();
            testing_support::ActionTime time(f.clock);
            action.press();
            EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("of the simulated board")});
            EXPECT_TRUE(f.trace.empty()) << "nothing sent";
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_EQ(chip->InIspMode(), inIspMode);
            EXPECT_EQ(f.Pen().IspActive, inIspMode);
            const bool quit = std::string(action.name) == "quit isp mode";
            EXPECT_EQ(window->Option4->Checked(), inIspMode && !quit) << "chosen as the chip's mode is";
            EXPECT_FALSE(window->Option5->Checked()) << "no quit taken";
            EXPECT_EQ(window->Label2->Caption(), action.modeLine);
            EXPECT_EQ(window->Label3->Caption(), "");
            EXPECT_EQ(Page(), page);
        }
    };

    besideAHolder({{"go to isp mode", [this] { window->Option4->SetChecked(true); }, ""},
                   {"quit isp mode", [this] { window->Option5->SetChecked(true); }, ""}},
                  false);
    EXPECT_FALSE(window->Isp().LastQuit().has_value());

    // The port let go: the entry goes through, and a page read sets the
    // chip's page view for the page keys.
    window->Option4->SetChecked(true);
    ASSERT_EQ(window->Label2->Caption(), "isp mode is exist");
    window->Option9->SetChecked(true);
    f.dialogs.AnswerInput("01");
    window->Command4->Click();
    ASSERT_EQ(Page().substr(0, Page().find("\r\n")), "this is 1  page (Read Page Code)");
    EXPECT_EQ(f.wiring.UnclaimedAccesses(), 0);

    // The page keys first: Erase all and Program end the page views.
    besideAHolder(
        {{"Page Down on the chip's page", [this] { PageKey(Qt::Key_PageDown); }, "isp mode is exist"},
         {"Run: Page Erase",
          [&] {
              f.dialogs.AnswerInput("0000");
              f.dialogs.AnswerInput("00FF");
              run(window->Option6)();
          },
          "page erase:isp mode is  exist"},
         {"Run: Erase All", run(window->Option7), "blankentire:isp mode is  exist"},
         {"Run: Program", run(window->Option8), "program:isp mode is exist"},
         {"Run: Page Read",
          [&] {
              f.dialogs.AnswerInput("02");
              run(window->Option9)();
          },
          "read_code:isp mode is  exist"},
         {"quit isp mode", [this] { window->Option5->SetChecked(true); }, ""}},
        true);
    EXPECT_EQ(f.program.ReadPage, 1) << "the page shown";

    // Nothing the refusals did is in the way of a whole program action.
    window->Option8->SetChecked(true);
    window->Command4->Click();
    EXPECT_EQ(window->Label3->Caption(), "Write Ok");
    EXPECT_FALSE(chip->InIspMode());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), chip->Bank(0).begin()));
}

// File > Exit beside a holder: the quit is not sent, so the port's notice is
// the one box and the window closes without a word of ISP mode, which this
// run never put the chip in. After an entry that was sent, the close tells
// that the chip stays in ISP mode. With the port free, a quit the chip
// refuses shows its box as before.
TEST(PlqWindowEnds, ExitBesideAHolderTellsTheRefusalOnly) {
    const std::string busy = platform::PrinterPortBusy("of the simulated board");
    const std::string stays = "The chip stays in ISP mode" + kIspModeKept;
    struct Case {
        const char* name;
        bool entered;
        bool held;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"never entered, port held", false, true, {busy}},
        {"entered, port held", true, true, {busy, stays}},
        {"entered, port free, quit refused", true, false, {"isp mode is not out\n\n" + stays}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashPenProgramFixture f;
        PlqIspChip chip(PlqIspChip::Model::Plq830, {0x5A, 0xC3, 0x3C});
        chip.AttachTo(f.bus);
        const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
        f.wiring.ShareClaimsThrough(lock);
        f.Start();
        flashpen::Form1& window = f.OpenPlq(0);
        if (c.entered) window.Option4->SetChecked(true);
        ASSERT_EQ(chip.InIspMode(), c.entered);
        chip.RefuseQuit(true);
        std::optional<testing_support::PortHolder> other;
        if (c.held) {
            ASSERT_TRUE(other.emplace(lock).Holding());
        }
        f.bus.ClearLog();
        f.dialogs.ClearCalls();
        testing_support::ActionTime time(f.clock);
        window.ExitItem->Click();
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
        EXPECT_EQ(f.dialogs.Messages(), c.told);
        EXPECT_EQ(f.Transactions().empty(), c.held);
        EXPECT_EQ(chip.InIspMode(), c.entered);
        EXPECT_EQ(f.program.LoadedPlqWindow(), nullptr) << "the window went";
    }
}

// On the machine's port, as flashpen opens it: the ppdev device, here on a
// model of the kernel's port in front of the wiring, held by another
// program's file. "go to isp mode", and Run's Program in ISP mode, are told
// within a second of the claim's bound by the port's notice alone and send
// nothing, not even a request to the device without the port.
TEST(PlqOnTheMachinesPort, GoingToIspModeAndProgramBesideAHolderAreToldAtTheBoundAndSendNothing) {
    FlashPenProgramFixture f(true, &flashwriter_test::kPlqSecurity, nullptr, flashwriter_test::PortPath::Ppdev);
    ASSERT_NE(f.ppdev.port, nullptr) << f.ppdev.error;
    PlqIspChip chip(PlqIspChip::Model::Plq830, {0x5A, 0xC3, 0x3C});
    chip.AttachTo(f.bus);
    f.Start();
    flashpen::Form1& window = f.OpenPlq(0);
    testing_support::WriteBytes(f.folder / "image.bin", std::string(0x300, '\x5A'));
    f.dialogs.AnswerOpenFile((f.folder / "image.bin").string());
    window.Command1->Click();
    const auto besideAHolder = [&](const std::function<void()>& press, bool inIspMode) {
        const int other = f.kernel.OtherClaims();
        ASSERT_GE(other, 0);
        f.trace.clear();
        f.dialogs.ClearCalls();
        testing_support::ActionTime time(f.clock);
        press();
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("/dev/parport0")});
        EXPECT_TRUE(f.trace.empty()) << "nothing sent";
        EXPECT_EQ(chip.InIspMode(), inIspMode);
        EXPECT_EQ(window.Label3->Caption(), "");
        f.kernel.OtherReleases(other);
    };

    {
        SCOPED_TRACE("go to isp mode");
        besideAHolder([&] { window.Option4->SetChecked(true); }, false);
    }
    window.Option4->SetChecked(true);
    ASSERT_EQ(window.Label2->Caption(), "isp mode is exist");
    {
        SCOPED_TRACE("Run: Program");
        besideAHolder(
            [&] {
                window.Option8->SetChecked(true);
                window.Command4->Click();
            },
            true);
    }
    EXPECT_EQ(f.kernel.RefusedRequests(), 0);
    EXPECT_EQ(f.kernel.Queued(), 0u);
    window.Command4->Click();
    EXPECT_EQ(window.Label3->Caption(), "Write Ok");
}

// A USB printer-port adapter pulled out (its claim fails with ENXIO): each
// press of "go to isp mode" and of the KSX7310 writer's Run tries the port,
// sends nothing and is told with the device and why, not only the first
// one of the run.
TEST(FlashPenOnAnUnpluggedPort, EveryPressIsTold) {
    FlashPenProgramFixture f(true, &flashwriter_test::kPlqSecurity, nullptr, flashwriter_test::PortPath::Unplugged);
    ASSERT_NE(f.unpluggedPpdev.port, nullptr) << f.unpluggedPpdev.error;
    f.Start();
    const std::string box =
        "Cannot claim parallel port /dev/parport0: No such device or address\n\nThe printer port is gone: most likely "
        "its USB adapter was unplugged, or the device was removed. Plug the adapter in, then press again.";
    const auto pressed = [&](const std::function<void()>& press) {
        f.dialogs.ClearCalls();
        const int claims = f.unplugged.Claims();
        press();
        EXPECT_GT(f.unplugged.Claims(), claims) << "the port was tried";
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{box});
    };
    flashpen::Form1& plq = f.OpenPlq(0);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("go to isp mode, press " + std::to_string(press + 1));
        pressed([&] { plq.Option4->SetChecked(true); });
        EXPECT_FALSE(plq.Option4->Checked());
        EXPECT_FALSE(f.Pen().IspActive);
    }
    plq.Close();
    flashpen::KSX7310Write& ksx = f.OpenKsx();
    ksx.EraseOp->SetChecked(true);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("KSX7310 Run, press " + std::to_string(press + 1));
        pressed([&] { ksx.Run->Click(); });
        EXPECT_EQ(ksx.StatusText(), "Run not done: the printer port could not be claimed; nothing was sent.\r\n");
        EXPECT_TRUE(ksx.StatusRed());
    }
    EXPECT_TRUE(f.Transactions().empty());
}

}  // namespace

