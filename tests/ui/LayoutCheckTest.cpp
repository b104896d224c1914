// The layout and name checks the window tests run: each fault a user would
// meet on a window is reported once, naming the control, and a sound window
// passes. The text measure agrees with what a line edit shows and with what
// a grid paints.

#include <gtest/gtest-spi.h>
#include <QAccessible>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LayoutCheck.h"
#include "tests/support/PaintedTexts.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/WindowCheck.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/PageControl.h"
#include "ui/PrintArea.h"
#include "ui/ScrollArea.h"
#include "ui/StatusBar.h"
#include "ui/StringGrid.h"

namespace {

using testing_support::LayoutFaults;
using testing_support::NameFaults;

// Whether one fault names the control's text (or name) and says what.
bool Has(const std::vector<std::string>& faults, const std::string& control, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& fault) {
        return fault.find(control) != std::string::npos && fault.find(what) != std::string::npos;
    });
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) text += fault + "\n";
    return text;
}

// A small window that passes both checks; each case spoils one thing.
struct SoundWindow {
    SoundWindow() : form(dialogs) {
        form.SetClientSize(400, 300);
        caption = ui::NewLabel(&form, "Address", 8, 12);
        edit = ui::NewHexEdit(&form, 80, 8);
        caption->setBuddy(edit);
        button = ui::NewButton(&form, "Read", 8, 40, 80);
        group = ui::NewGroupBox(&form, "Result", 8, 80, 300, 200);
        value = ui::NewLabel(group, "", 8, 24);
        ui::SetLongestTexts(*value, {"isp mode is not exist"});
        grid = new ui::StringGrid(group);
        grid->SetBounds(8, 48, 280, 120);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        grid->setAccessibleName("Result bytes");
        ui::SetLongestTexts(*grid, ui::HexByteTexts());
    }

    testing_support::TestDialogs dialogs;
    ui::Form form;
    ui::Label* caption;
    ui::Edit* edit;
    ui::Button* button;
    ui::GroupBox* group;
    ui::Label* value;
    ui::StringGrid* grid;
};

TEST(LayoutCheck, MeasuresInTheFontOfAPlainXDesktop) {
    // Offscreen as on an X server without a desktop theme, Qt's default font
    // is "Sans Serif" at 9 points, which fontconfig resolves to an installed
    // family; the Chinese texts fall back on the font the bootstrap installs.
    const QFont font = QGuiApplication::font();
    EXPECT_EQ(font.family(), "Sans Serif");
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_TRUE(QFontDatabase::hasFamily(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
    EXPECT_TRUE(QFontDatabase::hasFamily("WenQuanYi Micro Hei"));
}

TEST(LayoutCheck, ASoundWindowPasses) {
    SoundWindow w;
    EXPECT_EQ(Joined(LayoutFaults(w.form)), "");
    EXPECT_EQ(Joined(NameFaults(w.form)), "");
}

TEST(LayoutCheck, EachFaultIsNamed) {
    struct Case {
        const char* name;
        std::function<void(SoundWindow&)> spoil;
        std::string control;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"beyond the right edge", [](SoundWindow& w) { w.button->move(360, 40); }, "\"Read\"",
         "lies outside the window"},
        {"outside its group", [](SoundWindow& w) { w.grid->move(8, 100); }, "QTableView", "lies outside QGroupBox"},
        {"siblings overlap", [](SoundWindow& w) { w.button->move(60, 8); }, "\"Read\"", "overlaps"},
        {"caption cut", [](SoundWindow& w) { w.button->SetCaption("Read the whole page now"); }, "Read the whole",
         "caption cut"},
        {"label cut", [](SoundWindow& w) { w.caption->setText("Device Address"); }, "Device Address", "caption cut"},
        {"value label narrowed", [](SoundWindow& w) { w.value->resize(30, w.value->height()); }, "QLabel",
         "cannot hold \"isp mode is not exist\""},
        {"cell text cut", [](SoundWindow& w) { w.grid->SetCells(1, 1, "0x1234"); }, "QTableView",
         "cell (1, 1) \"0x1234\" cut"},
        {"column narrower than two hex digits", [](SoundWindow& w) { w.grid->SetColWidth(2, 14); }, "QTableView",
         "column 2 cannot hold"},
        {"row lower than a line", [](SoundWindow& w) { w.grid->SetRowHeight(3, 8); }, "QTableView",
         "lower than a line"},
        {"a header cell cut", [](SoundWindow& w) { w.grid->SetCells(2, 0, "Address"); }, "QTableView",
         "cell (2, 0) \"Address\" cut"},
        {"a cell the window paints past its edge",
         [](SoundWindow& w) {
             w.grid->OnDrawCell = [](int col, int row, const QRect& rect, ui::DrawState, QPainter& painter) {
                 if (col == 3 && row == 2) painter.drawText(rect.right() - 8, rect.bottom() - 4, "5A");
             };
         },
         "QTableView", "cell (3, 2) \"5A\" cut"},
        {"a panel's frame on the window's edge",
         [](SoundWindow& w) {
             auto* panel = ui::NewLabel(&w.form, "Ready", 320, 270);
             panel->setFrameShape(QFrame::Panel);
             panel->setGeometry(320, 270, 80, 22);
         },
         "\"Ready\"", "its frame lies on the edge of the window"},
        {"group caption covered", [](SoundWindow& w) { w.grid->move(8, 4); }, "QTableView", "covers the caption"},
        {"on a group's frame", [](SoundWindow& w) { ui::NewButton(w.group, "Top", 200, 4, 60); }, "\"Top\"",
         "stands on the frame"},
        {"disabled drawn as enabled",
         [](SoundWindow& w) {
             QPalette colors = w.button->palette();
             colors.setColor(QPalette::ButtonText, Qt::blue);  // every colour group
             w.button->setPalette(colors);
             w.button->SetEnabled(false);
         },
         "\"Read\"", "disabled but drawn as if enabled"},
        {"label away from its control", [](SoundWindow& w) { w.edit->move(300, 40); }, "\"Address\"",
         "not beside the control it names"},
        {"a control between label and control", [](SoundWindow& w) { ui::NewLabel(&w.form, "=", 68, 12); },
         "\"Address\"", "stands between it and"},
        {"a control laid over a group's controls",
         [](SoundWindow& w) { ui::NewButton(&w.form, "Over", 20, 130, 60)->raise(); }, "\"Over\"", "overlaps"},
        {"contents a scroll area cannot scroll to",
         [](SoundWindow& w) {
             auto* area = new QScrollArea(&w.form);
             area->setGeometry(320, 8, 70, 60);
             area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto* contents = new QWidget;
             contents->resize(120, 40);
             area->setWidget(contents);
         },
         "QScrollArea", "cuts its contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundWindow w;
        c.spoil(w);
        const std::vector<std::string> faults = LayoutFaults(w.form);
        EXPECT_TRUE(Has(faults, c.control, c.fault)) << Joined(faults);
    }
}

TEST(LayoutCheck, WhatLooksRightPasses) {
    SoundWindow w;
    // Disabled controls in the style's colours.
    w.button->SetEnabled(false);
    w.edit->SetEnabled(false);
    // A control laid over a group's free space, clear of its caption and its
    // controls, reads as part of the group.
    ui::NewHexEdit(&w.form, 260, 100)->raise();
    // A label's closing blanks need no room.
    ui::NewLabel(&w.form, "Time", 100, 44)->setText("Time    ");
    // The surface a form prints on lies behind every control.
    new ui::PrintArea(&w.form);
    // A status bar across the foot of the window keeps its panels' frames
    // inside it.
    w.form.SetClientSize(400, 330);
    auto* status = new ui::StatusBar(&w.form);
    status->setGeometry(0, 306, 400, 24);
    status->SetPanels({60, 0});
    status->SetPanelText(1, "Verify Data is Ok");
    EXPECT_EQ(Joined(LayoutFaults(w.form)), "");
}

// The text the grid's own repaint draws in its data cell (1, 1).
QString ViewPaints(ui::StringGrid& grid) {
    grid.show();
    testing_support::TextRecorder recorder(grid);
    grid.viewport()->render(&recorder);
    const QRect cell = grid.CellRect(1, 1).translated(-grid.viewport()->pos());
    QString painted;
    for (const testing_support::PaintedText& run : recorder.Texts()) {
        if (cell.contains(run.bounds.center().toPoint())) painted += run.text;
    }
    return painted;
}

// What the check measures a grid's column with is what the grid paints: at
// the width the measure gives, a text shows whole in the column's header and
// cells; a pixel less and the grid elides it.
TEST(LayoutCheck, AGridColumnAsWideAsTheMeasureShowsItsWholeText) {
    for (const std::string text : {"DD", "0F", "WW", "7FFF", "isp mode is not exist"}) {
        SCOPED_TRACE(text);
        SoundWindow w;
        ui::SetLongestTexts(*w.grid, {});
        w.grid->SetCells(1, 0, text);
        w.grid->SetCells(1, 1, text);
        const int width = ui::WidthToShow(*w.grid, QString::fromStdString(text));
        w.grid->SetColWidth(1, width);
        EXPECT_EQ(Joined(LayoutFaults(w.form)), "");
        EXPECT_EQ(ViewPaints(*w.grid), QString::fromStdString(text));
        w.grid->SetColWidth(1, width - 1);
        const std::vector<std::string> faults = LayoutFaults(w.form);
        EXPECT_TRUE(Has(faults, "QTableView", "cell (1, 1) \"" + text + "\" cut")) << Joined(faults);
        EXPECT_TRUE(ViewPaints(*w.grid).endsWith(QChar(0x2026))) << ViewPaints(*w.grid).toStdString();
    }
}

TEST(LayoutCheck, EveryTabIsAViewPickedAsTheUserPicksIt) {
    testing_support::TestDialogs dialogs;
    ui::Form form(dialogs);
    form.SetClientSize(300, 200);
    auto* pages = new ui::PageControl(&form);
    pages->SetBounds(0, 0, 300, 200);
    for (const char* caption : {"One", "Two", "Hidden"}) {
        auto* page = new ui::TabSheet;
        page->SetCaption(caption);
        pages->AddPage(page);
    }
    pages->Page(2)->SetTabVisible(false);
    auto* inner = new ui::PageControl(pages->Page(1));
    inner->SetBounds(0, 0, 200, 100);
    for (const char* caption : {"A", "B"}) {
        auto* page = new ui::TabSheet;
        page->SetCaption(caption);
        inner->AddPage(page);
    }
    int changes = 0;
    pages->OnChange = [&] { ++changes; };
    std::vector<std::string> views;
    testing_support::ForEachView(form, [&](const std::string& view) { views.push_back(view); });
    EXPECT_EQ(views, (std::vector<std::string>{"One", "Two / A", "Two / B"}));
    EXPECT_EQ(changes, 2);  // to "Two", and back to "One"
    EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(LayoutCheck, NamesComeFromTheControlsOwnLabelNeverItsGroupAlone) {
    SoundWindow w;
    auto* unnamed = ui::NewHexEdit(&w.form, 200, 8);
    auto* inGroup = ui::NewHexEdit(w.group, 200, 24);
    auto* twin = ui::NewButton(&w.form, "Read", 100, 40, 80);
    auto* named = ui::NewHexEdit(&w.form, 250, 8);
    named->setAccessibleName("Data");
    // A combo box is named by its label, never by the item it shows.
    auto* speed = ui::NewComboBox(&w.form, {"Data", "Fast"}, 320, 40, 70);
    speed->SetItemIndex(0);
    // Two controls of one frame, shown in turns, share a name.
    auto* flag = ui::NewHexEdit(w.group, 200, 100);
    flag->setAccessibleName("Flag");
    auto* otherFlag = ui::NewHexEdit(w.group, 240, 100);
    otherFlag->setAccessibleName("Flag");
    otherFlag->hide();
    w.grid->setAccessibleName("");
    const std::vector<std::string> faults = NameFaults(w.form);
    EXPECT_EQ(faults.size(), 6u) << Joined(faults);
    EXPECT_TRUE(Has(faults, "QLineEdit at 200,8", "no accessible name")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "QLineEdit at 200,24", "named \"Result\" only by its group")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "\"Read\" at 100,40", "same name as")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "ui::ComboBox at 320,40", "no accessible name")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "QLineEdit named \"Flag\" at 240,100", "in one frame")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "QTableView at 8,48", "no accessible name")) << Joined(faults);

    // An explicit name outlives a later caption.
    twin->setAccessibleName("Read the device");
    twin->SetCaption("Read again");
    EXPECT_EQ(twin->accessibleName(), "Read the device");
    unnamed->setAccessibleName("Offset");
    inGroup->setAccessibleName("Result value");
    ui::PutAfterLabel(*ui::NewLabel(&w.form, "Speed", 300, 44), *speed);
    otherFlag->setAccessibleName("Second flag");
    w.grid->setAccessibleName("Result bytes");
    EXPECT_EQ(Joined(NameFaults(w.form)), "");
    // What assistive technology reads: the label names the box, the item is
    // its value.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(speed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_EQ(box->text(QAccessible::Name), "Speed");
    EXPECT_EQ(box->text(QAccessible::Value), "Data");
    ASSERT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->child(0)->object(), speed->view());
}

// The walk goes where assistive technology goes: through the accessible
// interfaces, into the parts of a control (the edit of an editable combo
// box, which the widget walk takes as one control), past hidden ones.
TEST(LayoutCheck, TheAccessibleWalkFindsEveryUnnamedControlAndTheEditInsideACombo) {
    SoundWindow w;
    w.form.Show();
    EXPECT_EQ(Joined(testing_support::AccessibleFaults(w.form)), "");

    // A combo box of Qt's own, editable: its edit has no label of its own.
    auto* plain = new QComboBox(&w.form);
    plain->setGeometry(200, 40, 80, 22);
    plain->setEditable(true);
    plain->setAccessibleName("Window");
    plain->show();
    auto* bare = ui::NewButton(&w.form, "", 300, 40, 30);
    bare->show();
    ui::NewButton(&w.form, "", 300, 70, 30);  // made after the window showed: hidden
    std::vector<std::string> faults = testing_support::AccessibleFaults(w.form);
    EXPECT_EQ(faults.size(), 2u) << Joined(faults);
    EXPECT_TRUE(Has(faults, "combo box \"Window\" / edit (QLineEdit", "no accessible name")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "button (QPushButton at 300,40", "no accessible name")) << Joined(faults);
    bare->setAccessibleName("Clear");
    delete plain;

    // The kit's box gives its edit its own name: its label's, also one that
    // came after the box was shown.
    auto* box = ui::NewComboBox(&w.form, {"1", "2"}, 200, 40, 80);
    box->SetEditable(true);
    box->show();
    faults = testing_support::AccessibleFaults(w.form);
    EXPECT_EQ(faults.size(), 2u) << Joined(faults);
    EXPECT_TRUE(Has(faults, "combo box (ui::ComboBox", "no accessible name")) << Joined(faults);
    EXPECT_TRUE(Has(faults, "/ edit (QLineEdit", "no accessible name")) << Joined(faults);
    ui::PutAfterLabel(*ui::NewLabel(&w.form, "Window", 150, 44), *box);
    EXPECT_EQ(Joined(testing_support::AccessibleFaults(w.form)), "");
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box->lineEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Name), "Window");
    EXPECT_EQ(Joined(NameFaults(w.form)), "");

    // A scroll area of Qt's own is one whose interface reads past its
    // children; the kit's is not.
    auto* area = new QScrollArea(&w.form);
    area->setGeometry(300, 100, 60, 40);
    area->show();
    faults = testing_support::AccessibleFaults(w.form);
    EXPECT_EQ(faults.size(), 1u) << Joined(faults);
    EXPECT_TRUE(Has(faults, "(QScrollArea at 300,100", "reads past its children")) << Joined(faults);
    delete area;
    (new ui::ScrollArea(&w.form))->show();
    EXPECT_EQ(Joined(testing_support::AccessibleFaults(w.form)), "");
}

// What the check measures with is what a line edit shows: at the width it
// asks for, the whole text shows without scrolling; a pixel less scrolls it.
TEST(LayoutCheck, AnEditAsWideAsTheMeasureShowsItsWholeText) {
    testing_support::TestDialogs dialogs;
    ui::Form form(dialogs);
    auto* edit = new ui::Edit(&form);
    form.show();
    for (const QString& text : {QString("DD"), QString("isp mode is not exist"), QString("15 Dec 2024 10:11:12")}) {
        SCOPED_TRACE(text.toStdString());
        const int advance = edit->fontMetrics().horizontalAdvance(text);
        const auto shownAt = [&](int width) {
            edit->resize(width, 22);
            edit->setText(text);
            // The edit scrolls its text as it paints.
            edit->setCursorPosition(0);
            edit->grab();
            const int home = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            edit->end(false);
            edit->grab();
            return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - home;
        };
        EXPECT_EQ(shownAt(ui::WidthToShow(*edit, text)), advance);
        EXPECT_LT(shownAt(ui::WidthToShow(*edit, text) - 1), advance);
    }
}

// The failures a run of the checks reports, by their messages.
std::vector<std::string> FailuresOf(const std::function<void()>& run) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

// The window check holds a program to its list: a window the program made
// but the list lacks fails, and so does a listed window never checked.
TEST(WindowCheck, AWindowMissingFromTheListOrNeverCheckedFails) {
    testing_support::TestDialogs dialogs;
    ui::Form form(dialogs);
    form.SetClientSize(200, 100);
    form.SetCaption("Stray");
    const auto checkBlockmule = [] {
        testing_support::WindowCheck check("blockmule");
        check.CheckOpenWindows();
    };
    const std::vector<std::string> failures = FailuresOf(checkBlockmule);
    EXPECT_TRUE(Has(failures, "", "a window not in the list of blockmule's windows")) << Joined(failures);
    EXPECT_TRUE(Has(failures, "", "blockmule window \"blockmule\" was never checked")) << Joined(failures);

    form.SetCaption("blockmule");
    EXPECT_EQ(Joined(FailuresOf(checkBlockmule)), "");
}

}  // namespace
