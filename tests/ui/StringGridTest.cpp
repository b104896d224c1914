/*
 * Exercises StringGrid as a register table: the fixture builds a 17 x 17 grid with one fixed
 * header row and column, turns editing on, and records every call of its select, edit-text and
 * key-press hooks. Each test drives the grid through its own helpers (ClickCell, PressKey,
 * TypeText, SetRow, SetCol) or through a real click on a child widget. It then compares what the
 * hooks recorded with the cells, the current position and the editor state. The fixed cells are
 * ordinary addressable cells; the model shifts data cells by the fixed counts, so grid cell
 * (16,16) is model index (15,15).
 */
#include "ui/StringGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "ui/Canvas.h"
#include "ui/Keys.h"
#include "ui/UserInput.h"

namespace ui {
namespace {

// A register grid: 17 x 17 cells, headers "x0".."xF" and "0x".."Fx",
// editing on, every hook recorded.
class UiStringGridTest : public ::testing::Test {
protected:
    // The counts are set before the headers are written, because SetCells outside the grid stores
    // nothing; the 30 x 18 cell size is what the drawing test checks CellRect against.
    void SetUp() override {
        grid.SetColCount(17);
        grid.SetRowCount(17);
        grid.SetDefaultColWidth(30);
        grid.SetDefaultRowHeight(18);
        // Column i (1 to 16) gets "x" plus digit i-1, so column 16 is "xF"; row i gets the digit
        // plus "x", so row 4 is "3x".
        const char* digits = "0123456789ABCDEF";
        for (int i = 1; i <= 16; ++i) {
            grid.SetCells(i, 0, std::string("x") + digits[i - 1]);
            grid.SetCells(0, i, std::string(1, digits[i - 1]) + "x");
        }
        grid.SetEditing(true);
        // 17 cells of 30 by 18 plus 40 pixels each way, so the cells the click and grab tests use
        // lie inside the widget.
        grid.resize(17 * 30 + 40, 17 * 18 + 40);
        grid.show();
        // Every request is recorded and answered with allowSelect, so a test refuses a move by
        // clearing that field.
        grid.OnSelectCell = [this](int col, int row, bool& canSelect) {
            selected.push_back({col, row});
            canSelect = allowSelect;
        };
        grid.OnSetEditText = [this](int col, int row, const std::string& text) {
            edits.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + text);
        };
        // A key equal to swallow becomes 0; with swallow at its default 0 no typed key is changed.
        grid.OnKeyPress = [this](char& key) {
            keys += key;
            if (key == swallow) key = 0;
        };
    }

    using Cell = std::pair<int, int>;
    StringGrid grid;
    bool allowSelect = true;
    char swallow = 0;
    std::vector<Cell> selected;
    std::vector<std::string> edits;
    std::string keys;
};

TEST_F(UiStringGridTest, FixedRowAndColumnAreAddressableCells) {
    EXPECT_EQ(grid.Cells(1, 0), "x0");
    EXPECT_EQ(grid.Cells(0, 16), "Fx");
    grid.SetCells(0, 0, "corner");
    grid.SetCells(16, 16, "5A");
    EXPECT_EQ(grid.Cells(0, 0), "corner");
    EXPECT_EQ(grid.Cells(16, 16), "5A");
    // The fixed cells are what the headers show.
    EXPECT_EQ(grid.model()->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), "xF");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "0x");
    EXPECT_EQ(grid.model()->data(grid.model()->index(15, 15), Qt::DisplayRole).toString(), "5A");

    // Outside the grid: nothing is stored.
    grid.SetCells(17, 1, "no");
    // Column 17 and column -1 both lie outside 0 to 16; reading such a cell gives an empty string.
    grid.SetCells(-1, 0, "no");
    EXPECT_EQ(grid.Cells(17, 1), "");

    // Resizing keeps the cells inside both sizes.
    grid.SetRowCount(5);
    // Row 0 survives the shrink to 5 rows, while (16,16) is cut off.
    EXPECT_EQ(grid.Cells(1, 0), "x0");
    EXPECT_EQ(grid.Cells(16, 16), "");
    // Growing back brings row 16 back empty, not with its old "5A".
    grid.SetRowCount(17);
    EXPECT_EQ(grid.Cells(16, 16), "");
    EXPECT_EQ(grid.Cells(0, 4), "3x");
}

TEST_F(UiStringGridTest, TheFirstDataCellIsCurrentAndFixedCellsCannotBe) {
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    // Row 0 is fixed and column 17 is past the last, so both moves leave the current cell at
    // (1,1).
    grid.SetRow(0);
    grid.SetCol(17);
    for (Cell fixed : {Cell{0, 5}, Cell{3, 0}, Cell{0, 0}}) {
        // A click where the fixed cell is drawn.
        const QPoint at = grid.CellRect(fixed.first, fixed.second).center();
        // The click goes to whichever child widget lies under the cell's centre, at that point
        // mapped into the child, as a real mouse press would.
        QWidget* under = grid.childAt(at);
        ASSERT_NE(under, nullptr);
        ClickAt(*under, under->mapFrom(&grid, at));
    }
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    // None of the refused moves or clicks reached OnSelectCell.
    EXPECT_TRUE(selected.empty());

    // With no fixed column the first current column is 0, and cell (0,3) is model row 2 because
    // the one fixed row remains.
    StringGrid plain;  // no fixed column: column 0 holds data
    plain.SetFixedCols(0);
    EXPECT_EQ(plain.Col(), 0);
    plain.SetCells(0, 3, "data");
    EXPECT_EQ(plain.model()->data(plain.model()->index(2, 0), Qt::DisplayRole).toString(), "data");
}

TEST_F(UiStringGridTest, SelectionAsksTheHandlerWhichMayRefuse) {
    grid.ClickCell(3, 2);
    EXPECT_EQ(selected, (std::vector<Cell>{{3, 2}}));
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 2);

    // Key_Down from (3,2) asks for (3,3), and SetCol(5) then asks for (5,3): moves made in code go
    // through the hook too.
    grid.PressKey(Qt::Key_Down);
    grid.SetCol(5);
    EXPECT_EQ(selected, (std::vector<Cell>{{3, 2}, {3, 3}, {5, 3}}));

    allowSelect = false;
    // With the hook refusing, the click, the key and SetRow each ask once, making 6 requests,
    // while the current cell stays (5,3).
    grid.ClickCell(7, 7);
    grid.PressKey(Qt::Key_Right);
    grid.SetRow(9);
    EXPECT_EQ(grid.Col(), 5);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(selected.size(), 6u);  // asked every time

    // Setting the current cell again runs the handler as a selection does.
    allowSelect = true;
    // Row 3 is already current, yet the hook runs again for (5,3).
    grid.SetRow(3);
    ASSERT_EQ(selected.size(), 7u);
    EXPECT_EQ(selected.back(), (Cell{5, 3}));
}

TEST_F(UiStringGridTest, ClickingTheCurrentCellSelectsItAgainUnlessTheGridEdits) {
    // Without editing, a second click on the current cell selects it again; with editing, that
    // click opens the editor and does not ask the hook.
    grid.SetEditing(false);
    grid.ClickCell(4, 4);
    grid.ClickCell(4, 4);
    EXPECT_EQ(selected, (std::vector<Cell>{{4, 4}, {4, 4}}));
    EXPECT_FALSE(grid.EditorMode());

    grid.SetEditing(true);
    grid.ClickCell(4, 4);
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_TRUE(grid.EditorMode());
}

TEST_F(UiStringGridTest, TypingEditsTheCurrentCellAndReportsEveryChange) {
    grid.SetCells(2, 3, "00");
    grid.ClickCell(2, 3);
    // Each typed character reports the cell's whole text so far, so "3F" gives two edits, "3" then
    // "3F".
    grid.TypeText("3F");
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(edits, (std::vector<std::string>{"2,3:3", "2,3:3F"}));
    EXPECT_EQ(grid.Cells(2, 3), "3F");

    grid.TypeText("\b\r");  // Backspace edits; Enter closes the editor
    EXPECT_EQ(edits, (std::vector<std::string>{"2,3:3", "2,3:3F", "2,3:3"}));
    EXPECT_FALSE(grid.EditorMode());
    // The key-press hook saw all four characters, the Backspace and Enter included.
    EXPECT_EQ(keys, "3F\b\r");

    // Enter opens the editor again on the text; moving away closes it.
    grid.TypeText("\r");
    EXPECT_TRUE(grid.EditorMode());
    // Key_Down ends editing and moves to row 4; the cell keeps its edited text "3".
    grid.PressKey(Qt::Key_Down);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.Cells(2, 3), "3");
}

TEST_F(UiStringGridTest, KeyPressHandlerCanSwallowOrReplaceWhatIsTyped) {
    grid.OnKeyPress = [this](char& key) {
        keys += key;
        if (key == 'z') key = 0;
        if (key == 'a') key = 'A';
        if (key == '\r') key = 0;  // Enter handled by the window: the editor stays open
    };
    grid.ClickCell(1, 1);
    // 'z' becomes 0 and is dropped, 'a' is replaced by 'A', and the swallowed Enter leaves the
    // editor open, so the cell holds "A1" after two edits.
    grid.TypeText("za1\r");
    EXPECT_EQ(keys, "za1\r");
    EXPECT_EQ(grid.Cells(1, 1), "A1");
    EXPECT_EQ(edits, (std::vector<std::string>{"1,1:A", "1,1:A1"}));
    EXPECT_TRUE(grid.EditorMode());

    // Without editing, keys reach the handler and change no cell.
    grid.SetEditing(false);
    grid.TypeText("7\r");
    EXPECT_EQ(keys, "za1\r7\r");
    EXPECT_EQ(grid.Cells(1, 1), "A1");
}

// A key the open editor leaves (F1) goes on to the grid: its key-down
// handler still runs once, as without the editor.
TEST_F(UiStringGridTest, AKeyTheEditorLeavesRunsTheKeyDownHandlerOnce) {
    int f1 = 0;
    grid.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { f1 += key == vk::F1; };
    ASSERT_FALSE(grid.EditorMode());
    grid.PressKey(Qt::Key_F1);
    EXPECT_EQ(f1, 1);
    // The first F1 went to the grid with no editor; the click on (1,1) opens one, and the second
    // F1 must still count exactly once.
    grid.ClickCell(1, 1);
    ASSERT_TRUE(grid.EditorMode());
    grid.PressKey(Qt::Key_F1);
    EXPECT_EQ(f1, 2);
}

TEST_F(UiStringGridTest, DrawCellHookPaintsFixedAndDataCells) {
    std::vector<std::pair<Cell, DrawState>> drawn;
    // Records each cell it is asked to paint with its state, and fills (2,3) red with "5A" on it.
    grid.OnDrawCell = [&](int col, int row, const QRect& rect, DrawState state, QPainter& painter) {
        drawn.push_back({{col, row}, state});
        if (col == 2 && row == 3) {
            painter.fillRect(rect, QColor(255, 0, 0));
            painter.setPen(Qt::black);
            TextOut(painter, rect.left() + 3, rect.top(), "5A");
        }
    };
    // grab() paints the widget, which runs the hook before drawn is inspected.
    const QImage image = grid.grab().toImage();
    // The state of the first record for a cell, or null when the cell was never painted.
    auto drawnState = [&](Cell cell) -> const DrawState* {
        for (const auto& [at, state] : drawn) {
            if (at == cell) return &state;
        }
        return nullptr;
    };
    ASSERT_NE(drawnState({0, 0}), nullptr);
    EXPECT_TRUE(drawnState({0, 0})->fixed);
    ASSERT_NE(drawnState({5, 0}), nullptr);
    EXPECT_TRUE(drawnState({5, 0})->fixed);
    ASSERT_NE(drawnState({0, 5}), nullptr);
    ASSERT_NE(drawnState({1, 1}), nullptr);
    // (1,1) is the current cell, so it paints as selected and not fixed.
    EXPECT_TRUE(drawnState({1, 1})->selected);
    EXPECT_FALSE(drawnState({1, 1})->fixed);
    ASSERT_NE(drawnState({2, 3}), nullptr);
    EXPECT_FALSE(drawnState({2, 3})->selected);

    const QRect painted = grid.CellRect(2, 3);
    EXPECT_EQ(painted.size(), QSize(30, 18));
    // A pixel two in from the bottom-right corner of the 30 x 18 rect must be the hook's red, so
    // its painting reached the image.
    EXPECT_EQ(image.pixelColor(painted.right() - 2, painted.bottom() - 2), QColor(255, 0, 0));
}

}  // namespace
}  // namespace ui
