// The bit editor on the simulated board: a box click and the user's scroll
// steps write the register once and mirror it into the page image, the
// previous image and the grid; fills, range changes and "Quick Adjust" write
// nothing; the bit range's bounds and its edits' key rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/ScrollBarArrow.h"
#include "tests/support/ShownMessageBoxes.h"
#include "ui/QtDialogs.h"
#include "ui/UserInput.h"

namespace {

using testing_support::MainWindowBench;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;
using Frame = board::McuSerialPeer::Frame;

constexpr uint8_t kReg = 0x31;

// The started program with the bit editor attached to the Control Register
// page, the page read from the board, and the editor filled from one
// register.
struct BitEditorBench : MainWindowBench {
    explicit BitEditorBench(ui::Dialogs* realDialogs = nullptr) : MainWindowBench(1, realDialogs) {
        // The program object attaches it as well; a second Attach repeats it.
        editor.Attach(*Main().controlRegister);
    }

    // The board's register reg holds value; Read, then the grid selects reg.
    void Select(uint8_t reg, uint8_t value) {
        board.scaler.Set(reg, value);
        Main().controlRegister->bbRead->Click();
        editor.FillFromSelection(reg);
        Mark();
    }

    void Mark() {
        ClearLogs();
        mark = board.scaler.Writes().size();
    }

    RegisterWrites Writes() const {
        const auto& all = board.scaler.Writes();
        return {all.begin() + static_cast<long>(mark), all.end()};
    }

    std::string Cell(uint8_t reg) { return Main().controlRegister->sgCR->Cells(reg % 16 + 1, reg / 16 + 1); }

    uint8_t Boxes() const {
        uint8_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (editor.CBit(bit)->Checked()) value = static_cast<uint8_t>(value | 1u << bit);
        }
        return value;
    }

    // A scroll step of the user's, as the bar's arrows and groove make it.
    void Step(QAbstractSlider::SliderAction action) { editor.slCR->triggerAction(action); }

    vex::TAdjustWindow& editor = *app.AdjustWindow;
    size_t mark = 0;
};

// What the editor shows and keeps after a change of register kReg to value.
void ExpectShows(BitEditorBench& f, uint8_t value) {
    EXPECT_EQ(f.app.AdjustWindow->state.AdjustValue, value);
    EXPECT_EQ(f.editor.AdjustValue->Caption(), std::to_string(value));
    EXPECT_EQ(f.editor.AWhexdata->Caption(), vex::HexByte(value));
    EXPECT_EQ(f.Main().bench.PageImage[kReg], value);
    EXPECT_EQ(f.Cell(kReg), vex::HexByte(value));
    EXPECT_EQ(f.editor.slCR->Position(), value);
}

class BitEditorPerLink : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, BitEditorPerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb));

TEST_P(BitEditorPerLink, ClearingABitWritesTheRegisterOnceAndTheBarFollows) {
    BitEditorBench f;
    f.editor.QuickAdjust->click();
    f.Select(kReg, 0x5A);
    vex::SetCommType(f.app.link, GetParam());
    ASSERT_EQ(f.Boxes(), 0x5A);

    f.editor.CBit3->click();

    EXPECT_EQ(f.Main().bench.PrevImage[kReg], 0x5A);
    ExpectShows(f, 0x52);
    EXPECT_EQ(f.editor.AdjustValue->Caption(), "82");
    switch (GetParam()) {
    case vex::kCommRs232:
        ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
        EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), (std::vector<Frame>{{0x5D, 0x74, kReg, 0x52, 0x00}}));
        EXPECT_TRUE(f.Transactions().empty());
        break;
    case vex::kCommIic:
    case vex::kCommDdcci:
        EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 01+ 31+ P", "S @6A+ 00+ 52+ P"}));
        break;
    default:
        break;
    }
    EXPECT_EQ(f.Writes(), (RegisterWrites{{kReg, 0x52}})) << "the bar follows without a second write";
}

TEST(BitEditor, AScrollStepWritesOnceAndTheRepeatedPositionKeepsTheMark) {
    BitEditorBench f;
    f.editor.QuickAdjust->click();
    f.Select(kReg, 0x52);

    f.Step(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.Writes(), (RegisterWrites{{kReg, 0x53}}));
    ExpectShows(f, 0x53);
    EXPECT_EQ(f.Boxes(), 0x53);
    EXPECT_EQ(f.Main().bench.PrevImage[kReg], 0x52) << "the grid marks the register as changed";

    // Letting go of the thumb repeats the position: nothing is written.
    f.editor.slCR->setSliderDown(true);
    f.editor.slCR->setSliderDown(false);
    EXPECT_EQ(f.Writes(), (RegisterWrites{{kReg, 0x53}}));
    EXPECT_NE(f.Main().bench.PrevImage[kReg], f.Main().bench.PageImage[kReg]);
}

TEST(BitEditor, ABitRangeBoundsTheBarAndItsStepsKeepTheOtherBits) {
    BitEditorBench f;
    f.editor.QuickAdjust->click();
    f.Select(kReg, 0xA5);

    ui::TypeText(*f.editor.Edit1, "5");
    ui::TypeText(*f.editor.Edit2, "2");
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(f.editor.CBit(bit)->Visible(), bit >= 2 && bit <= 5) << bit;
    EXPECT_EQ(f.editor.slCR->singleStep(), 4);
    EXPECT_EQ(f.editor.slCR->pageStep(), 4);
    EXPECT_EQ(f.editor.slCR->Min(), 0x81);
    EXPECT_EQ(f.editor.slCR->Max(), 0xBD);
    EXPECT_TRUE(f.Writes().empty());

    f.Step(QAbstractSlider::SliderToMinimum);
    for (int i = 0; i < 16; ++i) f.Step(QAbstractSlider::SliderSingleStepAdd);  // the last one stays at the bound
    RegisterWrites sweep;
    for (int value = 0x81; value <= 0xBD; value += 4) sweep.emplace_back(kReg, value);
    EXPECT_EQ(f.Writes(), sweep);
    ExpectShows(f, 0xBD);
}

// The fill shows the register and resets the range to 7 .. 0; with "Quick
// Adjust" on it sets the bar and the boxes. Neither it nor switching "Quick
// Adjust" writes, even where the narrowed bounds move the bar.
TEST(BitEditor, FillsAndQuickAdjustWriteNothing) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        BitEditorBench f;
        if (quick) f.editor.QuickAdjust->click();
        f.Select(kReg, 0xA5);
        ui::TypeText(*f.editor.Edit1, "5");
        ui::TypeText(*f.editor.Edit2, "2");
        f.board.scaler.Set(0x42, 0x13);  // outside the bounds 0x81..0xBD
        f.Main().controlRegister->bbRead->Click();
        const auto marks = f.Main().bench.PrevImage;
        f.Mark();

        f.editor.FillFromSelection(0x42);
        EXPECT_EQ(f.editor.edCR->Caption(), "42");
        EXPECT_EQ(f.editor.AdjustValue->Caption(), "19");
        EXPECT_EQ(f.editor.AWhexdata->Caption(), "13");
        EXPECT_EQ(f.editor.Edit1->Text(), "7");
        EXPECT_EQ(f.editor.Edit2->Text(), "0");
        EXPECT_EQ(f.editor.slCR->Min(), 0);
        EXPECT_EQ(f.editor.slCR->Max(), 255);
        for (int bit = 0; bit < 8; ++bit) EXPECT_TRUE(f.editor.CBit(bit)->Visible()) << bit;
        EXPECT_EQ(f.Main().bench.PrevImage, marks) << "a fill leaves the change marks alone";
        if (quick) {
            EXPECT_EQ(f.editor.slCR->Position(), 0x13);
            EXPECT_EQ(f.Boxes(), 0x13);
        }

        f.editor.QuickAdjust->click();
        f.editor.QuickAdjust->click();
        EXPECT_TRUE(f.Transactions().empty());
        EXPECT_TRUE(f.Writes().empty());
    }
}

// A write the link reports as failed is taken back: the editor, the bar,
// the boxes, the images (so the register's mark) and the grid show the
// register as before, and the page's status says so.
TEST(BitEditor, AWriteThatFailsIsTakenBackAndTheStatusSaysSo) {
    for (const bool scroll : {false, true}) {
        SCOPED_TRACE(scroll ? "a scroll step" : "a box click");
        BitEditorBench f;
        f.editor.QuickAdjust->click();
        f.Select(kReg, 0x5A);
        const uint8_t mark = f.Main().bench.PrevImage[kReg];
        f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);

        if (scroll) {
            f.Step(QAbstractSlider::SliderSingleStepAdd);
            // Letting go of the thumb repeats the position taken back.
            f.editor.slCR->setSliderDown(true);
            f.editor.slCR->setSliderDown(false);
        } else {
            f.editor.CBit3->click();
        }
        ExpectShows(f, 0x5A);
        EXPECT_EQ(f.Boxes(), 0x5A);
        EXPECT_EQ(f.Main().bench.PrevImage[kReg], mark) << "the register's mark stays as it was";
        EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Write failed");

        // With the board back the next change writes.
        f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), false);
        f.editor.CBit3->click();
        EXPECT_EQ(f.Writes(), (RegisterWrites{{kReg, 0x52}}));
        EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  O.K.");
    }
}

// Each change starts from what the register shown holds, and the labels
// show it: right after a Read (register 0x00, no cell clicked), after a page
// change (the page register 0x9F, clicked on page 0, holds 01 on page 1),
// and after Enter wrote the register. Bit 7 then writes the register's own
// value with bit 7 changed.
TEST(BitEditor, EachChangeStartsFromWhatTheRegisterShownHolds) {
    MainWindowBench f(9);
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    vex::TAdjustWindow& editor = *f.app.AdjustWindow;
    ui::StringGrid& grid = *page.sgCR;
    const auto click = [&grid](uint8_t reg) { grid.ClickCell(reg % 16 + 1, reg / 16 + 1); };
    editor.QuickAdjust->click();
    const auto bitSevenWrites = [&](uint8_t reg, uint8_t held) {
        EXPECT_EQ(editor.AWhexdata->Caption(), vex::HexByte(held)) << "the labels show the register's value";
        f.ClearLogs();
        editor.CBit7->click();
        EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 01+ " + vex::HexByte(reg) + "+ P",
                                                              "S @6A+ 00+ " + vex::HexByte(held ^ 0x80) + "+ P"}));
    };

    page.bbRead->Click();
    bitSevenWrites(0x00, f.ScalerView()[0x00]);

    click(0x9F);
    ASSERT_EQ(f.GridCells()[0x9F], "00");
    MainWindowBench::Pick(*page.PageSelect, 1);
    ASSERT_EQ(f.GridCells()[0x9F], "01");
    bitSevenWrites(0x9F, 0x01);

    click(0x31);
    grid.TypeText("25\r");
    ASSERT_EQ(f.board.scaler.Get(0x31), 0x25);
    bitSevenWrites(0x31, 0x25);
}

// The program's dialogs as they really show: a message box runs its own
// event loop, in which timers (the scroll bar's auto-repeat) go on.
struct RealQtDialogs {
    ui::QtDialogs qt{"Quorvex Bench Desk"};
};
struct RealNoticeBench : RealQtDialogs, BitEditorBench {
    RealNoticeBench() : BitEditorBench(&qt) {}
};

// Held on the bar's arrow on an unplugged bridge, or on a serial port that
// does not open, a step meets the notice that the link is not there. While
// the notice is open the arrow's auto-repeat fires (as Qt's repeat timer
// does in the notice's event loop): that step is dropped and the repeat
// ends, and the editor, the image and the grid go back to what the chip
// holds. One notice, no write.
TEST(BitEditor, ANoticeOfAFailedStepEndsTheArrowsRepeat) {
    const struct {
        const char* link;
        std::string notice;
    } cases[] = {{"unplugged bridge", "Sorry,The device has not installed yet"},
                 {"serial port that does not open", testing_support::SerialPortNotOpenedBox()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        RealNoticeBench f;
        f.editor.QuickAdjust->click();
        f.Select(kReg, 0x78);
        if (std::string(c.link) == "unplugged bridge") {
            vex::SetCommType(f.app.link, vex::kCommUsb);
            f.board.SetLinkConnected(board::SimBoard::Link::Usb, false);
        } else {
            vex::SetCommType(f.app.link, vex::kCommRs232);
            f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1);  // a COM port without a device
        }
        f.Mark();

        ui::ScrollBar& bar = *f.editor.slCR;
        // While a notice is open, what the arrow's repeat timer does: a step
        // each tick while the arrow repeats (a few in all: a repeat that went
        // on would open notice after notice). Qt's own repeat timer may step
        // first on a loaded machine (its threshold passes while the notice
        // opens): every step while a notice is open counts.
        int repeatsWhileOpen = 0;
        bool noticeOpen = false;
        bool repeatTicked = false;
        QTimer repeat;
        repeat.setInterval(0);
        QObject::connect(&bar, &QAbstractSlider::actionTriggered, &repeat, [&] {
            if (noticeOpen) ++repeatsWhileOpen;
        });
        QObject::connect(&repeat, &QTimer::timeout, [&] {
            repeatTicked = true;
            if (repeatsWhileOpen >= 3 || bar.RepeatingStep() == QAbstractSlider::SliderNoAction) return;
            bar.triggerAction(bar.RepeatingStep());
        });
        // The user reads each notice and closes it after the repeat had its
        // tick.
        std::vector<std::string> notices;
        std::vector<QPointer<QMessageBox>> seen;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QMessageBox* box : testing_support::ShownMessageBoxes()) {
                if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
                    seen.emplace_back(box);
                    notices.push_back(box->text().toStdString());
                    noticeOpen = true;
                    repeatTicked = false;
                    repeat.start();
                    continue;
                }
                if (!repeatTicked) continue;
                noticeOpen = false;
                box->accept();
            }
        });
        user.start();

        testing_support::MouseOnForwardArrow(bar, true);
        EXPECT_EQ(bar.RepeatingStep(), QAbstractSlider::SliderNoAction) << "the arrow steps no more";
        testing_support::MouseOnForwardArrow(bar, false);
        user.stop();
        repeat.stop();

        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(repeatsWhileOpen, 1) << "the first repeated step ends the repeat";
        EXPECT_TRUE(f.Writes().empty());
        EXPECT_TRUE(f.board.serialPeer.ReceivedFrames().empty());
        ExpectShows(f, 0x78);
        EXPECT_EQ(f.Boxes(), 0x78);
        EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Write failed");
    }
}

struct RangeKeyCase {
    bool high;  // typed into Edit1, else Edit2
    std::string other;
    char typed;
    std::string expected;
};

void PrintTo(const RangeKeyCase& c, std::ostream* os) {
    *os << (c.high ? "Edit1" : "Edit2") << " '" << c.typed << "' beside \"" << c.other << '"';
}

class BitEditorRangeKeys : public ::testing::TestWithParam<RangeKeyCase> {};

INSTANTIATE_TEST_SUITE_P(Keys, BitEditorRangeKeys,
                         ::testing::Values(RangeKeyCase{false, "2", '3', "0"},  // above the high bit
                                           RangeKeyCase{true, "3", '2', "7"},   // below the low bit
                                           RangeKeyCase{true, "0", '9', "7"}, RangeKeyCase{false, "7", '9', "0"},
                                           RangeKeyCase{true, "0", '8', "7"}, RangeKeyCase{true, "0", 'a', "7"},
                                           RangeKeyCase{true, "0", '\b', "7"}, RangeKeyCase{false, "7", '\b', "0"},
                                           RangeKeyCase{true, "4", '4', "4"}, RangeKeyCase{false, "4", '4', "4"},
                                           RangeKeyCase{true, "0", '0', "0"}, RangeKeyCase{false, "7", '7', "7"}));

TEST_P(BitEditorRangeKeys, OnlyADigitWithinTheOtherBitBecomesTheText) {
    const RangeKeyCase& c = GetParam();
    BitEditorBench f;
    vex::TAdjustWindow& editor = f.editor;
    ui::Edit& target = c.high ? *editor.Edit1 : *editor.Edit2;
    ui::Edit& other = c.high ? *editor.Edit2 : *editor.Edit1;
    other.SetText(c.other);

    ui::TypeText(target, std::string(1, c.typed));
    EXPECT_EQ(target.Text(), c.expected);
}

TEST(BitEditor, AnEmptiedRangeEditLeavesTheBoundsAloneUntilTheNextFill) {
    BitEditorBench f;
    vex::TAdjustWindow& editor = f.editor;
    ui::TypeText(*editor.Edit1, "5");
    ui::TypeText(*editor.Edit2, "2");
    ASSERT_EQ(editor.slCR->Max(), 0x3C);
    ui::SendKey(*editor.Edit2, Qt::Key_Home);
    ui::SendKey(*editor.Edit2, Qt::Key_Delete);
    ASSERT_EQ(editor.Edit2->Text(), "");

    ui::TypeText(*editor.Edit1, "3");
    EXPECT_EQ(editor.Edit1->Text(), "3");
    EXPECT_EQ(editor.slCR->Min(), 0);
    EXPECT_EQ(editor.slCR->Max(), 0x3C);
    EXPECT_EQ(editor.slCR->singleStep(), 4);
    EXPECT_TRUE(f.dialogs.Calls().empty());

    editor.FillFromSelection(kReg);
    EXPECT_EQ(editor.Edit2->Text(), "0");
    EXPECT_EQ(editor.slCR->Max(), 255);
    EXPECT_EQ(editor.slCR->singleStep(), 1);
}

}  // namespace
