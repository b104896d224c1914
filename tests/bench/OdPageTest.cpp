// The OD tab on the simulated board: its files, the colour bands and their
// INI keys, cell edits with the sign correction, mouse selection, undo and
// redo, the bulk edits, and the writes to the scaler's OD memory.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/MainWindow.h"
#include "context/SettingNames.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "board/OdMemory.h"
#include "tests/support/FileContents.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/TempFolder.h"
#include "tools/OdPage.h"
#include "tools/OdTable.h"
#include "device/OdWrites.h"
#include "ui/Colors.h"

namespace {

using namespace testing_support;
using vex::OdAt;
using vex::OdPage;
using vex::OdValues;
namespace fs = std::filesystem;

struct OdBench : MainWindowBench {
    explicit OdBench(int model = 1) : MainWindowBench(model) {
        // The tab is picked before the logs are cleared, so each test's checks of messages, dialog
        // calls and scaler writes see only what the test itself causes.
        PickTab(vex::TfMainForm::kTabOd);
        ClearLogs();
    }

    OdPage& Page() { return *Main().od; }
    // Cell and SetCell take (column, row), 1-based, as the grid does; OdAt takes (row, column), as
    // the loop in the whole-table test shows by pairing SetCell(column, row) with OdAt(row,
    // column).
    std::string Cell(int column, int row) { return Page().ODGrid->Cells(column, row); }
    // The text goes straight into the grid with no typing; the tests mark cells with Drag
    // afterwards.
    void SetCell(int column, int row, const std::string& text) { Page().ODGrid->SetCells(column, row, text); }

    void Load(const fs::path& file) {
        // The open-file answer is queued before the click, because the click opens the dialog and
        // takes that answer.
        dialogs.AnswerOpenFile(file.string());
        Page().LoadInFile->Click();
    }

    fs::path ProgramFile(const std::string& name) const { return app.services.programFolder / name; }

    // The user types text into a cell, ending it with Enter or not.
    void Type(int column, int row, const std::string& text) {
        // Focus comes first so the typed keys reach the grid; the column and row then pick the
        // cell the text lands in. A trailing "\r" ends the text as Enter does.
        Page().ODGrid->setFocus();
        Page().ODGrid->SetCol(column);
        Page().ODGrid->SetRow(row);
        Page().ODGrid->TypeText(text);
    }

    QPoint CellCenter(int column, int row) {
        // The model's indices are 0-based while the grid's are 1-based, hence row - 1 and column -
        // 1. The cell is scrolled into view before its rectangle is taken.
        Page().ODGrid->scrollTo(Page().ODGrid->model()->index(row - 1, column - 1));
        QRect cell = Page().ODGrid->CellRect(column, row);
        // CellRect is in the grid's coordinates; subtracting the viewport's top-left gives the
        // viewport coordinates that the mouse events sent to the viewport need.
        return cell.center() - Page().ODGrid->viewport()->geometry().topLeft();
    }

    void Mouse(QEvent::Type type, int column, int row) {
        QWidget& viewport = *Page().ODGrid->viewport();
        const QPoint at = CellCenter(column, row);
        // Press and move events hold the left button and a release holds none. A move names no
        // button of its own, while a press or release names the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), viewport.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
    }

    // A drag from the first cell over the others, released on the last.
    void Drag(std::vector<std::pair<int, int>> cells) {
        // The press is on the first cell and every listed cell, the first included, gets a move.
        // For example, Drag({{2, 2}, {4, 3}, {3, 3}}) presses at (2, 2), passes (4, 3) and
        // releases at (3, 3).
        Mouse(QEvent::MouseButtonPress, cells.front().first, cells.front().second);
        for (const auto& [column, row] : cells) Mouse(QEvent::MouseMove, column, row);
        Mouse(QEvent::MouseButtonRelease, cells.back().first, cells.back().second);
    }

    std::vector<std::pair<int, int>> Marked(int mark = OdPage::kSelected) {
        std::vector<std::pair<int, int>> cells;
        // Columns form the outer loop, so the result is ordered by column and then by row, as in
        // {2, 2}, {2, 3}, {3, 2}, {3, 3}. Pass OdPage::kAdjusted to list the adjust panel's marks
        // instead.
        for (int column = 1; column <= 33; ++column) {
            for (int row = 1; row <= 33; ++row) {
                if (Page().MarkAt(column, row) == mark) cells.emplace_back(column, row);
            }
        }
        return cells;
    }

    TempFolder files;
};

// Builds a header line followed by one " 0x%02x," per byte. For example, {1, 2} gives "// header 0
// x\n 0x01, 0x02,". The 8-byte buffer holds " 0xff," and its terminator.
std::string HexTableText(const std::vector<int>& bytes) {
    std::string text = "// header 0 x\n";
    for (int b : bytes) {
        char cell[8];
        std::snprintf(cell, sizeof cell, " 0x%02x,", b);
        text += cell;
    }
    return text;
}

// Files.

TEST(OdPage, LoadsHexAndExportsBothFormats) {
    OdBench f;
    std::vector<int> bytes;
    // The 128 bytes 0x80..0xFF fill the first 128 cells in row-major order, each read as a signed
    // byte. Value 98 becomes 0xE2 = -30 at row 3 (98 / 33 + 1), column 33 (98 % 33 + 1). Value 127
    // is 0xFF = -1 at (29, 4), and (30, 4) lies past the data, so it stays 0.
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(b);
    const fs::path file = f.files.path() / "table.TXT";
    WriteBytes(file, HexTableText(bytes));
    f.Load(file);
    // The filter is read back from the open-file dialog call that Load caused.
    EXPECT_EQ(f.dialogs.Calls().back().file.filter, "Text files (*.txt)|*.TXT|dec files (*.dec)|*.dec");
    EXPECT_TRUE(f.Page().ODTableLoaded);
    EXPECT_EQ(f.Cell(1, 1), "-128");
    EXPECT_EQ(f.Cell(33, 3), "-30") << "value 98 is row 3, column 33";
    EXPECT_EQ(f.Cell(29, 4), "-1");
    EXPECT_EQ(f.Cell(30, 4), "0");
    // |v| from 0 to 128: s = 21.
    EXPECT_EQ(f.Page().ColorUpLimit[1]->Text(), "21");
    // The expected limits fit a step of 128 / 6 truncated to 21, with band 5 starting at 5 × 21 =
    // 105 and ending at 128.
    EXPECT_EQ(f.Page().ColorUpLimit1[5]->Text(), "128");
    EXPECT_EQ(f.Page().Bands().lower[5], 105);

    // Calls are cleared so the message check covers only the dec export. The exported text must
    // match OdDecFileText of the grid exactly, and the first row must begin with -128 and -127.
    f.dialogs.ClearCalls();
    f.Page().ExportToDecFile->Click();
    const fs::path dec = f.ProgramFile("RTC_OD_Table.dec");
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"OD Table has been saved to " + dec.string()});
    const std::string decText = Contents(dec);
    EXPECT_EQ(decText, vex::OdDecFileText(f.Page().GridValues()));
    EXPECT_NE(decText.find("\n  -128, -127,"), std::string::npos);

    // The hex export goes to the program folder under a fixed name and must match OdHexFileText.
    // No message is checked for it.
    f.Page().ExportToFile->Click();
    const std::string hexText = Contents(f.ProgramFile("RTC_OD_Table.txt"));
    EXPECT_EQ(hexText, vex::OdHexFileText(f.Page().GridValues()));
    EXPECT_NE(hexText.find("\n  0x80, 0x81,"), std::string::npos);

    // Both files load back to the same grid.
    for (const char* name : {"RTC_OD_Table.txt", "RTC_OD_Table.dec"}) {
        // Both exported formats are read back through the same Load path and give the grid that
        // came from the hex source.
        f.Page().Init_OD_TblClick();
        f.Load(f.ProgramFile(name));
        EXPECT_EQ(f.Cell(1, 1), "-128") << name;
        EXPECT_EQ(f.Cell(29, 4), "-1") << name;
    }
}

TEST(OdPage, OtherNamesAndUnreadableFiles) {
    OdBench f;
    // The 7 is a marker: a load that fails or is cancelled must leave it in place.
    f.SetCell(2, 2, "7");
    // An unopenable file leaves the grid and says so.
    f.Load(f.files.path() / "missing.txt");
    EXPECT_EQ(f.Cell(2, 2), "7");
    EXPECT_FALSE(f.Page().ODTableLoaded);
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find("missing.txt"), std::string::npos);
    // A cancelled dialog changes nothing.
    f.dialogs.AnswerOpenFile(std::nullopt);
    f.Page().LoadInFile->Click();
    EXPECT_EQ(f.Cell(2, 2), "7");
    // A ".csv" name has no reader: an all-zero table.
    const fs::path csv = f.files.path() / "table.csv";
    // Even with valid hex text inside, a .csv name is not parsed. The grid becomes all zero and
    // ODTableLoaded is still set.
    WriteBytes(csv, HexTableText({1, 2, 3}));
    f.Load(csv);
    EXPECT_EQ(f.Cell(2, 2), "0");
    EXPECT_EQ(f.Cell(1, 1), "0");
    EXPECT_TRUE(f.Page().ODTableLoaded);
}

TEST(OdPage, FailingExportKeepsWhatWasThereAndClaimsNothing) {
    OdBench f;
    const fs::path target = f.ProgramFile("RTC_OD_Table.txt");
    // A directory at the export path makes the write fail. The one message names the path without
    // claiming a save, and the file inside the directory keeps "old".
    fs::create_directories(target);
    WriteBytes(target / "inside", "old");
    f.Page().ExportToFile->Click();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    const std::string message = f.dialogs.Messages()[0];
    EXPECT_EQ(message.find("has been saved"), std::string::npos);
    EXPECT_NE(message.find(target.string()), std::string::npos);
    EXPECT_EQ(Contents(target / "inside"), "old");
}

// Colour bands.

TEST(OdPage, ColoursFromTheIniAndTheColourDialog) {
    OdBench f;
    // No INI file exists yet, so the six colours are the built-in defaults.
    EXPECT_EQ(f.Page().Bands().colors, vex::kOdDefaultColors) << "no INI file: the defaults";

    // A choice for band 2 writes all six colours as decimal keys.
    QWidget& legend = *f.Page().GridColorSet->viewport();
    // Legend cell 2 of row 0 is band 2, counting from 0. Its rectangle is moved into the
    // viewport's coordinates before the double click, and the colour answer is queued before the
    // double click opens the dialog.
    QRect third = f.Page().GridColorSet->CellRect(2, 0);
    third.translate(-legend.geometry().topLeft());
    f.dialogs.AnswerColor(0x123456);
    ui::DoubleClickAt(legend, third.center());
    EXPECT_EQ(f.Page().SelectedBand(), 2);
    EXPECT_EQ(f.dialogs.Calls().back().color, vex::kOdDefaultColors[2]) << "the dialog opens on the band's colour";
    const platform::IniFile ini(f.app.settings.IniFilePath);
    // All six keys are written as decimal. Band 2 holds the picked colour, 0x123456 = 1193046, and
    // the others keep their values.
    const std::vector<std::string> expected = {"15466495", "65535", "1193046", "65280", "11037159", "255"};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(ini.ReadString("ColorRef", vex::setting::kOdColorKeys[k], "-"), expected[k]) << vex::setting::kOdColorKeys[k];
    }
    // A cancelled dialog keeps the colour but writes the keys again.
    f.dialogs.AnswerColor(std::nullopt);
    ui::DoubleClickAt(legend, third.center());
    EXPECT_EQ(f.Page().Bands().colors[2], 0x123456u);

    // The keys come back on the next visit of the tab; an empty key gives its default.
    platform::IniFile writable(f.app.settings.IniFilePath);
    // Only ColorRefSix is emptied. Leaving the tab and coming back reloads the keys, so band 2
    // keeps the picked colour and band 5 falls back to its default, 0x0000FF.
    writable.WriteString("ColorRef", "ColorRefSix", "");
    f.PickTab(vex::TfMainForm::kTabGamma);
    f.PickTab(vex::TfMainForm::kTabOd);
    EXPECT_EQ(f.Page().Bands().colors[2], 0x123456u);
    EXPECT_EQ(f.Page().Bands().colors[5], 0x0000FFu);
}

TEST(OdPage, BandsPaintTheGrid) {
    OdBench f;
    OdValues values{};
    // OdAt(3, 1) is row 3, column 1, which is grid cell (1, 3). The largest magnitude, 60, gives a
    // step of 10, so -15 falls in band 1, whose lower limit is 10.
    values[size_t(OdAt(3, 1))] = 60;   // band 5: red
    values[size_t(OdAt(1, 3))] = -15;  // band 1
    const fs::path file = f.files.path() / "bands.dec";
    WriteBytes(file, vex::OdDecFileText(values));
    f.Load(file);
    EXPECT_EQ(f.Page().Bands().lower[1], 10);
    QWidget& window = f.Main();
    // The window is sized and the grid scrolled to its top before the viewport is grabbed, so the
    // sampled cells lie in the image.
    window.resize(948, 705);
    f.Page().ODGrid->scrollToTop();
    const QImage image = f.Page().ODGrid->viewport()->grab().toImage();
    auto pixelAt = [&](int column, int row) {
        QRect cell = f.Page().ODGrid->CellRect(column, row);
        cell.translate(-f.Page().ODGrid->viewport()->geometry().topLeft());
        // Each cell is sampled 2 pixels inside its top-left corner, off its edge. ToBgr gives the
        // 0xBBGGRR form the band colours use.
        return ui::ToBgr(image.pixelColor(cell.topLeft() + QPoint(2, 2)));
    };
    EXPECT_EQ(pixelAt(1, 3), 0x0000FFu) << "0x0000FF paints red";
    EXPECT_EQ(pixelAt(3, 1), vex::kOdDefaultColors[1]);
    // Cell (2, 1) holds 0, which lies in no band and keeps the base fill, while diagonal cell (2,
    // 2) has its own fill.
    EXPECT_EQ(pixelAt(2, 1), vex::kOdBaseFill) << "0 lies in no band";
    EXPECT_EQ(pixelAt(2, 2), vex::kOdDiagonalFill);
}

// Editing.

TEST(OdPage, CommitWithTheSignCorrection) {
    struct Case {
        int column, row;
        const char* typed;
        bool correct;
        const char* stored;
    };
    // With the correction on, a cell above the diagonal (column > row) stores a negative value, a
    // cell below it stores a positive one, and a diagonal cell stores 0. With it off, the typed
    // text is stored as typed.
    const Case cases[] = {
        {3, 1, "5", true, "-5"}, {1, 3, "-5", true, "5"}, {4, 4, "9", true, "0"},
        {3, 1, "5", false, "5"}, {1, 3, "-5", false, "-5"}, {4, 4, "9", false, "9"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh bench so values and marks do not carry over between cases.
        OdBench f;
        f.Page().InputCorrect->SetChecked(c.correct);
        f.Type(c.column, c.row, std::string(c.typed) + "\r");
        EXPECT_EQ(f.Cell(c.column, c.row), c.stored) << c.typed << " correct " << c.correct;
        EXPECT_EQ(f.Page().MarkAt(c.column, c.row), OdPage::kSelected);
        // A click elsewhere keeps a committed value.
        f.Page().ODGrid->ClickCell(10, 10);
        EXPECT_EQ(f.Cell(c.column, c.row), c.stored);
    }
}

TEST(OdPage, LeavingAnEditWithoutEnterRestoresTheValue) {
    OdBench f;
    f.SetCell(5, 2, "-3");
    // Without Enter the typed text shows while editing. Clicking elsewhere puts back -3 and leaves
    // the cell unmarked.
    f.Type(5, 2, "-9");
    EXPECT_EQ(f.Cell(5, 2), "-9");
    f.Page().ODGrid->ClickCell(7, 7);
    EXPECT_EQ(f.Cell(5, 2), "-3");
    EXPECT_EQ(f.Page().MarkAt(5, 2), OdPage::kUnmarked);
}

TEST(OdPage, RectangleAndTrailSelection) {
    OdBench f;
    // A rectangle grows and shrinks with the pointer.
    f.Drag({{2, 2}, {4, 3}, {3, 3}});
    EXPECT_EQ(f.Marked(), (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
    // A new press clears the marks; a trail keeps every cell it passed.
    f.Page().BitBtn7->Click();
    // After BitBtn7, only the cells the moves touched are marked. (6, 6) is skipped because no
    // move event lands on it between (6, 5) and (6, 7). BitBtn6 returns to rectangle mode.
    f.Drag({{5, 5}, {6, 5}, {6, 7}});
    EXPECT_EQ(f.Marked(), (std::vector<std::pair<int, int>>{{5, 5}, {6, 5}, {6, 7}}));
    f.Page().BitBtn6->Click();
    EXPECT_EQ(f.Page().Mode(), OdPage::SelectionMode::Rectangle);
}

TEST(OdPage, StepRatioUndoAndRedo) {
    OdBench f;
    f.SetCell(3, 1, "-2");
    f.SetCell(4, 1, "-3");
    f.SetCell(1, 3, "7");
    // A ratio of 150 scales by 1.5 and truncates toward zero: -2 becomes -3, -3 becomes -4 and 7
    // becomes 10. The undo table keeps the old 7 at OdAt(3, 1), which is grid cell (1, 3).
    f.Page().ODEnlargeRatio->SetText("150");
    f.Page().OK->Click();
    EXPECT_EQ(f.Cell(3, 1), "-3");
    EXPECT_EQ(f.Cell(4, 1), "-4") << "-4.5 truncated toward zero";
    EXPECT_EQ(f.Cell(1, 3), "10");
    EXPECT_TRUE(f.Page().GoBack->Enabled());
    EXPECT_FALSE(f.Page().GoForward->Enabled());
    EXPECT_EQ(f.Page().UndoTable()[size_t(OdAt(3, 1))], 7);

    // After one undo, GoBack is disabled and GoForward enabled, and the redo table holds the 10.
    // Redo turns both buttons around again.
    f.Page().GoBack->Click();
    EXPECT_EQ(f.Cell(1, 3), "7");
    EXPECT_EQ(f.Page().RedoTable()[size_t(OdAt(3, 1))], 10);
    EXPECT_FALSE(f.Page().GoBack->Enabled());
    EXPECT_TRUE(f.Page().GoForward->Enabled());
    f.Page().GoForward->Click();
    EXPECT_EQ(f.Cell(1, 3), "10");
    EXPECT_TRUE(f.Page().GoBack->Enabled());
    EXPECT_FALSE(f.Page().GoForward->Enabled());

    // An empty ratio, 9 and 10001 are each refused with one message and leave the grid alone.
    for (const char* refused : {"", "9", "10001"}) {
        f.dialogs.ClearCalls();
        f.Page().ODEnlargeRatio->SetText(refused);
        f.Page().OK->Click();
        EXPECT_EQ(f.dialogs.Messages().size(), 1u) << refused;
        EXPECT_EQ(f.Cell(1, 3), "10");
    }

    // Step +3 over marked cells holding -3 and -2 above the diagonal: the
    // first gives 0, the second refuses, undo brings both back.
    f.Page().UpDown_Step->Click(ui::UpDownButton::Up);
    f.Page().UpDown_Step->Click(ui::UpDownButton::Up);
    f.Page().UpDown_Step->Click(ui::UpDownButton::Up);
    EXPECT_EQ(f.Page().StepOffset->Text(), "3");
    f.SetCell(3, 1, "-3");
    f.SetCell(4, 1, "-2");
    f.Drag({{3, 1}, {4, 1}});
    f.dialogs.ClearCalls();
    f.Page().Down->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Some data > 0,can't be adjusted"});
    EXPECT_EQ(f.Cell(3, 1), "0");
    EXPECT_EQ(f.Cell(4, 1), "-2");
    f.Page().GoBack->Click();
    EXPECT_EQ(f.Cell(3, 1), "-3");
}

TEST(OdPage, AdjustPanel) {
    OdBench f;
    OdPage& page = f.Page();
    // With a step of 4, Up on adjP stops at 0 instead of passing it, and the following Down leaves
    // it at -4. adjC goes up to 4. Previous cannot rise above Current.
    page.Edit_adjStep->SetText("4");
    page.UpDown_adjP->Click(ui::UpDownButton::Up);
    EXPECT_EQ(page.Edit_adjP->Text(), "0") << "+4 would pass 0";
    page.UpDown_adjP->Click(ui::UpDownButton::Down);
    page.UpDown_adjC->Click(ui::UpDownButton::Up);
    page.UpDown_cur->Click(ui::UpDownButton::Up);
    page.UpDown_pre->Click(ui::UpDownButton::Up);
    EXPECT_EQ(page.EditCur->Text(), "8");
    EXPECT_EQ(page.EditPre->Text(), "8");
    page.UpDown_pre->Click(ui::UpDownButton::Up);
    EXPECT_EQ(page.EditPre->Text(), "8") << "Previous stays at or below Current";

    // Row r stands for Previous (r - 1) × 8 and column c for Current (c - 1) × 8, with 255
    // standing for 33. So Previous 248 and Current 255 pick row 32, column 33, which takes adjP =
    // -4, and the mirror cell (32, 33) takes adjC = 4. Diagonal cell (1, 1) ends at 0.
    page.EditPre->SetText("248");
    page.EditCur->SetText("255");
    f.SetCell(1, 1, "12");
    page.ODAdjustOK->Click();
    EXPECT_EQ(f.Cell(33, 32), "-4");
    EXPECT_EQ(f.Cell(32, 33), "4");
    EXPECT_EQ(f.Cell(1, 1), "0");
    EXPECT_EQ(f.Marked(OdPage::kAdjusted), (std::vector<std::pair<int, int>>{{32, 33}, {33, 32}}));
    EXPECT_TRUE(page.GoBack->Enabled());

    // The messages must match exactly, trailing space included. Previous above Current, values
    // that are not multiples of 8, and values past 255 are each refused.
    const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> refusals = {
        {{"8", "0"}, "Previous's data should smaller than Current's data "},
        {{"4", "8"}, "The number of Previous or current should be 8 times"},
        {{"8", "264"}, "you have inputed row or col not in 0~255"},
    };
    for (const auto& [fields, message] : refusals) {
        f.dialogs.ClearCalls();
        page.EditPre->SetText(fields.first);
        page.EditCur->SetText(fields.second);
        page.ODAdjustOK->Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{message});
    }
    page.EditPre->SetText("0");
    page.EditCur->SetText("8");
    page.Edit_adjP->SetText("1");
    f.dialogs.ClearCalls();
    page.ODAdjustOK->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Adjusted_P should be zero or a minus number"});
    page.Edit_adjP->SetText("0");
    page.Edit_adjC->SetText("-1");
    f.dialogs.ClearCalls();
    page.ODAdjustOK->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Adjusted_C should be zero or a positive number"});
    // After the five refusals, the cells set by the earlier adjust are unchanged.
    EXPECT_EQ(f.Cell(33, 32), "-4") << "refusals change nothing";
}

// Writes.

struct OdWriteBench : OdBench {
    // The memory watches the model's page register, which is 0xA0 for model 6 and 0x9F for model
    // 8, as the next test expects.
    explicit OdWriteBench(int model) : OdBench(model), memory(board.scaler, vex::ODPageRegister(uint8_t(model))) {}

    // The OD registers' writes, as (register, value).
    std::vector<std::pair<uint8_t, uint8_t>> OdWrites() {
        std::vector<std::pair<uint8_t, uint8_t>> writes;
        // The page register is found from scalerType. The writes to it and to 0xA1, 0xAE, 0xAF and
        // 0xB0 are kept in log order.
        const uint8_t pageRegister = vex::ODPageRegister(uint8_t(scalerType));
        for (const board::ScalerWrite& w : board.scaler.WriteLog()) {
            if (w.reg == pageRegister || w.reg == 0xA1 || w.reg == 0xAE || w.reg == 0xAF || w.reg == 0xB0) {
                writes.emplace_back(w.reg, w.value);
            }
        }
        return writes;
    }

    // The bridge's I2C write blocks: (sub-address, flag, data).
    struct Block {
        uint8_t sub;
        uint8_t flag;
        std::vector<uint8_t> data;
    };
    std::vector<Block> WriteBlocks() {
        std::vector<Block> blocks;
        for (const auto& exchange : board.usbBridge.OutBlocks()) {
            const std::vector<uint8_t>& block = exchange.bytes;
            // Blocks shorter than 6 bytes, blocks whose byte 5 is not 0x11, and blocks with byte 1
            // or byte 4 above 1 are skipped. Bytes 2 and 3 give the data length, high byte first,
            // and the data is taken as that many bytes from the block's end. For example, 0x00
            // 0x21 gives the last 33 bytes.
            if (block.size() < 6 || block[5] != 0x11 || block[1] > 1 || block[4] > 1) continue;
            const size_t n = size_t(block[2]) << 8 | block[3];
            blocks.push_back({block[1], block[4], std::vector<uint8_t>(block.end() - long(n), block.end())});
        }
        return blocks;
    }

    board::OdMemory memory;
};

TEST(OdPage, MarkedCellsWriteColumnByColumn) {
    for (int model : {6, 8}) {
        OdWriteBench f(model);
        const uint8_t pageRegister = model == 6 ? 0xA0 : 0x9F;
        // 0xA1 starts at 0xC5 on pages 0 and 3. The write must first clear its top two bits,
        // giving 0x05. Rows and columns are sent 0-based, as 0x80 | (row - 1) and 0xC0 | (column -
        // 1), so row 2 is 0x81 and column 3 is 0xC2.
        f.board.scaler.Page(0)[0xA1] = 0xC5;
        f.board.scaler.Page(3)[0xA1] = 0xC5;
        f.SetCell(3, 2, "-7");
        f.SetCell(2, 3, "6");
        f.SetCell(2, 2, "0");
        f.SetCell(3, 3, "0");
        // The cells go column by column. The -7 at (column 3, row 2) is sent as 0xF9 and lands at
        // OdAt(2, 3), and the 6 is sent as 0x06. The run ends with one more 0xAE write.
        f.Drag({{2, 2}, {3, 3}});
        f.Page().SingleWrite->Click();
        const std::vector<std::pair<uint8_t, uint8_t>> expected = {
            {pageRegister, 3}, {0xA1, 0x05},
            {0xAE, 0x81}, {0xAF, 0xC1}, {0xB0, 0x00},  // (row 2, column 2)
            {0xAE, 0x82}, {0xAF, 0xC1}, {0xB0, 0x06},  // (row 3, column 2)
            {0xAE, 0x81}, {0xAF, 0xC2}, {0xB0, 0xF9},  // (row 2, column 3)
            {0xAE, 0x82}, {0xAF, 0xC2}, {0xB0, 0x00},  // (row 3, column 3)
            {0xAE, 0x02},
        };
        EXPECT_EQ(f.OdWrites(), expected) << "model " << model;
        EXPECT_EQ(f.memory.Memory()[size_t(OdAt(2, 3))], 0xF9);
        EXPECT_EQ(f.memory.Memory()[size_t(OdAt(3, 2))], 0x06);
        // A finished run leaves the bar at 100, the caption at "Finished" and the button enabled
        // again.
        EXPECT_EQ(f.Page().ProgressBar_ToIC->Position(), 100);
        EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), "Finished");
        EXPECT_TRUE(f.Page().SingleWrite->Enabled());
    }
}

TEST(OdPage, F3WithoutMarksOnlyTurnsOdOff) {
    OdWriteBench f(8);
    // With no marks, F3 only selects page 3 and clears the top bits of 0xA1 (0xFF to 0x3F). The
    // caption stays "Ready" and no message is shown.
    f.board.scaler.Page(3)[0xA1] = 0xFF;
    f.Page().ODGrid->setFocus();
    f.Page().ODGrid->PressKey(Qt::Key_F3);
    EXPECT_EQ(f.OdWrites(), (std::vector<std::pair<uint8_t, uint8_t>>{{0x9F, 3}, {0xA1, 0x3F}}));
    EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), "Ready");
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

TEST(OdPage, OutOfRangeCellSendsNothing) {
    OdWriteBench f(8);
    // -129 does not fit a signed byte. Both buttons refuse it, one message each, and the first
    // message names the value and its place: row 2 is Previous 8, column 3 is Current 16. No
    // transaction or bridge traffic follows.
    f.SetCell(3, 2, "-129");
    f.Drag({{3, 2}, {3, 2}});
    f.Page().SingleWrite->Click();
    f.Page().WriteToIC->Click();
    ASSERT_EQ(f.dialogs.Messages().size(), 2u);
    EXPECT_NE(f.dialogs.Messages()[0].find("-129"), std::string::npos);
    EXPECT_NE(f.dialogs.Messages()[0].find("Previous 8, Current 16"), std::string::npos);
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_TRUE(f.board.usbBridge.Log().empty());
}

// A blank cell holds no value: a write of it sends nothing and names it.
TEST(OdPage, AMarkedBlankCellSendsNothingAndIsNamed) {
    OdWriteBench f(8);
    // Only (2, 2) has text. The blank (3, 2) and (4, 2) are the 2 cells named, and the first of
    // them, (3, 2), is at Previous 8, Current 16.
    f.SetCell(2, 2, "0");
    f.Drag({{2, 2}, {4, 2}});
    f.Page().SingleWrite->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"SingleWrite not sent: 2 cells (the first at Previous 8, Current 16) hold no "
                                       "value; load a table or type them first."});
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_TRUE(f.board.usbBridge.Log().empty());
}

// Text typed and not yet ended by Enter is taken as Enter takes it before
// either write: the sign rule applied, the cell marked, then sent.
TEST(OdPage, TextTypedWithoutEnterIsTakenAsEnterTakesItBeforeAWrite) {
    // Both write buttons are tried, each on a fresh bench. The typed 5 at (3, 2), above the
    // diagonal, becomes -5: the cell shows it, it is marked, and 0xFB reaches OdAt(2, 3).
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "Write All To IC" : "SingleWrite");
        OdWriteBench f(8);
        f.Page().Init_OD_Tbl->Click();
        f.Page().InputCorrect->SetChecked(true);
        f.Type(3, 2, "5");
        (all ? f.Page().WriteToIC : f.Page().SingleWrite)->Click();
        EXPECT_EQ(f.Cell(3, 2), "-5");
        EXPECT_EQ(f.Page().MarkAt(3, 2), OdPage::kSelected);
        EXPECT_EQ(f.memory.Memory()[size_t(OdAt(2, 3))], 0xFB);
        EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), "Finished");
    }
}

TEST(OdPage, WholeTableThroughTheBridgeOnEveryLink) {
    for (int link : {vex::kCommUsb, vex::kCommIic}) {
        OdWriteBench f(6);
        vex::SetCommType(f.app.link, link);
        OdValues values{};
        // The values cycle through -100..99. The grid is filled with SetCell(column, row) from
        // OdAt(row, column), so the grid matches the array in row-major order.
        for (int k = 0; k < vex::kOdCells; ++k) values[size_t(k)] = (k % 200) - 100;
        for (int row = 1; row <= 33; ++row) {
            for (int column = 1; column <= 33; ++column) f.SetCell(column, row, std::to_string(values[size_t(OdAt(row, column))]));
        }
        std::vector<int> progress;
        // Every value the progress bar takes is recorded, so the test can see the last two steps,
        // 97 and then 100.
        QObject::connect(f.Page().ProgressBar_ToIC, &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
        f.Page().WriteToIC->Click();

        const auto blocks = f.WriteBlocks();
        // The first block carries the single byte 0xB0 with sub-address 1 and flag 1. It is
        // followed by 32 blocks of 33 bytes and one of 32 bytes: 32 × 33 + 32 = 1088 = 33 × 33 -
        // 1, so the last cell is not sent.
        ASSERT_EQ(blocks.size(), 34u) << "link " << link;
        EXPECT_EQ(blocks[0].sub, 0x01);
        EXPECT_EQ(blocks[0].flag, 1);
        EXPECT_EQ(blocks[0].data, std::vector<uint8_t>{0xB0});
        std::vector<uint8_t> sent;
        for (size_t i = 1; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].sub, 0x00);
            EXPECT_EQ(blocks[i].flag, 0);
            EXPECT_EQ(blocks[i].data.size(), i < 33 ? 33u : 32u);
            sent.insert(sent.end(), blocks[i].data.begin(), blocks[i].data.end());
        }
        ASSERT_EQ(sent.size(), 1088u);
        for (int k = 0; k < 1088; ++k) {
            EXPECT_EQ(sent[size_t(k)], uint8_t(values[size_t(k)] & 0xFF)) << k;
            // Each sent byte is the low byte of the value in row-major order, and the memory holds
            // the same byte at the same index.
            EXPECT_EQ(f.memory.Memory()[size_t(k)], sent[size_t(k)]) << k;
        }
        EXPECT_EQ(f.memory.Memory()[1088], 0) << "cell (33, 33) is never written";
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress[progress.size() - 2], 97);
        EXPECT_EQ(progress.back(), 100);
        EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), "Finished");
        const auto writes = f.OdWrites();
        ASSERT_GE(writes.size(), 4u);
        // The run opens with page 3 on model 6's register 0xA0 and ends on a 0xAE write whose top
        // bit is clear.
        EXPECT_EQ(writes[0], (std::pair<uint8_t, uint8_t>{0xA0, 3}));
        EXPECT_EQ(writes.back().first, 0xAE);
        EXPECT_EQ(writes.back().second & 0x80, 0);
    }
}

TEST(OdPage, WholeTableWithoutBridgeIsNotFinished) {
    OdWriteBench f(8);
    // Without a bridge, the whole-table write stores no value, reports "Write failed" and
    // re-enables the button.
    f.board.usbBridge.SetNoBridge(true);
    f.Page().Init_OD_Tbl->Click();
    f.Page().WriteToIC->Click();
    EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), "Write failed");
    EXPECT_EQ(f.memory.ValuesWritten(), 0);
    EXPECT_TRUE(f.Page().WriteToIC->Enabled());
}

// A write the link reports as failed ends the run with "Write failed", never
// "Finished", on every link that reports one: the board off the printer
// port (also under RS-232, whose register writes take the printer port),
// the debug slave gone in the middle of the cells, the bridge unplugged or
// its replies lost. A bridge write is not acknowledged: a debug slave gone
// behind the bridge cannot be told, and the run ends as the window always
// ended it.
TEST(OdPage, AFailedWriteIsNeverFinished) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int link;
        std::vector<LinkFailure> failures;
        std::function<void(OdPage&)> start;
        int valuesStored;  // cells the OD memory took
        // The caption defaults to "Write failed"; only the debug slave lost behind the bridge
        // expects "Finished".
        const char* caption = "Write failed";
    };
    const auto singleWrite = [](OdPage& page) { page.SingleWrite->Click(); };
    const auto f3 = [](OdPage& page) {
        page.ODGrid->setFocus();
        page.ODGrid->PressKey(Qt::Key_F3);
    };
    // Every case with this fault expects 2 cells stored before it hits.
    const LinkFailure slaveGone = LinkFailure::At(MidRunFault::DebugSlaveGone, 0xB0, 2);
    const Case cases[] = {
        {"SingleWrite, board off the printer port", vex::kCommIic, {LinkFailure::Cut(Link::PrinterPort)}, singleWrite, 0},
        {"SingleWrite, debug slave gone mid-run", vex::kCommIic, {slaveGone}, singleWrite, 2},
        {"F3, debug slave gone mid-run", vex::kCommIic, {slaveGone}, f3, 2},
        {"SingleWrite over RS-232, board off both", vex::kCommRs232,
         {LinkFailure::Cut(Link::PrinterPort), LinkFailure::Cut(Link::Serial)}, singleWrite, 0},
        {"SingleWrite, bridge unplugged", vex::kCommUsb, {LinkFailure::Cut(Link::Usb)}, singleWrite, 0},
        // Bridge writes take no reply: the write mode's read-back is what fails.
        {"SingleWrite, bridge replies lost mid-run", vex::kCommUsb,
         {LinkFailure::At(MidRunFault::BridgeRepliesLost, 0xB0, 2)}, singleWrite, 3},
        {"SingleWrite over USB, debug slave gone mid-run: not told", vex::kCommUsb, {slaveGone}, singleWrite, 2,
         "Finished"},
        {"Write All To IC, board off the printer port", vex::kCommIic, {LinkFailure::Cut(Link::PrinterPort)},
         [](OdPage& page) { page.WriteToIC->Click(); }, 0},
        {"OD ON, bridge unplugged", vex::kCommUsb, {LinkFailure::Cut(Link::Usb)},
         [](OdPage& page) { page.ODon->Click(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdWriteBench f(8);
        vex::SetCommType(f.app.link, c.link);
        f.Page().Init_OD_Tbl->Click();
        // Cells (2..4, 2) get -2, -3 and -4 and are marked, so each write has three cells to send.
        // The faults are started only afterwards, so the setup writes are not affected.
        for (int column = 2; column <= 4; ++column) f.SetCell(column, 2, std::string("-").append(std::to_string(column)));
        f.Drag({{2, 2}, {4, 2}});
        // The faults are owned by this vector and stay active until the end of the case's
        // iteration.
        std::vector<std::unique_ptr<FaultOnWrite>> faults;
        for (const LinkFailure& failure : c.failures) faults.push_back(failure.Start(f.board));
        c.start(f.Page());
        EXPECT_EQ(f.Page().LabelWriteProcess->Caption(), c.caption);
        EXPECT_EQ(f.memory.ValuesWritten(), c.valuesStored);
        EXPECT_TRUE(f.Page().SingleWrite->Enabled());
        // A link cut before the write already fails the model detection.
        if (c.failures.front().cut) {
            ASSERT_FALSE(f.dialogs.Messages().empty());
            const std::string told = f.dialogs.Messages().back();
            EXPECT_NE(told.find(" stopped: the board does not answer."), std::string::npos) << told;
        }
    }
}

TEST(OdPage, OdOnAndOff) {
    for (int model : {6, 8}) {
        OdWriteBench f(model);
        f.board.scaler.Set(0xA0, 3);
        f.board.scaler.Set(0xA1, 0x11);
        // The log size is taken before the clicks, so only the writes made by ON and OFF are
        // compared. ON sets the top two bits of 0xA1 (0x11 becomes 0xD1), and OFF writes back
        // 0x11.
        const size_t before = f.board.scaler.WriteLog().size();
        f.Page().ODon->Click();
        f.Page().ODoff->Click();
        std::vector<std::pair<uint8_t, uint8_t>> writes;
        const auto& log = f.board.scaler.WriteLog();
        for (size_t i = before; i < log.size(); ++i) {
            if (log[i].reg == 0xA0 || log[i].reg == 0xA1) writes.emplace_back(log[i].reg, log[i].value);
        }
        EXPECT_EQ(writes, (std::vector<std::pair<uint8_t, uint8_t>>{{0xA0, 3}, {0xA1, 0xD1}, {0xA0, 3}, {0xA1, 0x11}}))
            << "model " << model;
    }
}

}  // namespace
