#pragma once
// A grid of text cells addressed as Cells(col, row) from the top-left corner.
// The first row and column can be fixed: drawn as headers, not selectable and
// not scrolled, but cells like the others. One data cell is always the
// current one (Col, Row).
//
// Hooks, as the window handlers need them:
// - OnSelectCell runs before the current cell moves (user or code) and may
//   refuse the move. Clicking the current cell of a grid without editing,
//   or setting Col/Row to the current cell, runs it too.
// - OnSetEditText runs on every change the user makes to a cell's text in
//   the cell editor; Cells already holds the new text.
// - OnGetEditText runs when the cell editor opens on a cell, before it
//   shows the cell's text.
// - OnKeyDown and OnKeyPress see the keys typed into the grid and into its
//   cell editor; a key-press handler may swallow or replace a character.
// - OnDrawCell runs after the grid has drawn a cell (or only filled it, when
//   DefaultDrawing is off), with the painter's brush, pen and font set as the
//   grid drew the cell.
//
// With editing on, typing a character into the grid opens the cell editor on
// the current cell with that character in place of the text; F2, Enter or a
// click on the current cell opens it with the text selected. In the editor,
// Enter (unless a key-press handler swallows it) and Escape close it, and Up,
// Down, Page Up and Page Down close it and move.

#include <QPointer>
#include <QTableView>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"
#include "ui/Keys.h"

namespace ui {

namespace grid_detail {
class GridModel;
class GridHeader;
class GridCorner;
class GridDelegate;
class GridEditor;
class GridSelectionModel;
}  // namespace grid_detail

struct DrawState {
    bool selected = false;  // the current cell
    bool focused = false;   // the current cell of the grid with the focus
    bool fixed = false;
};

class StringGrid : public Control<QTableView> {
public:
    // 5 x 5 cells, one fixed row and column, cells 64 x 24, no editing.
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    int RowCount() const;
    // Counts below 1 are taken as 1; the fixed ones stay fewer than the
    // count. Cells inside both the old and the new size keep their text.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const;
    int FixedRows() const;
    // 0 or 1 and below the count, else ignored; makes the first data cell
    // current.
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    // Cells outside the grid read "" and ignore texts.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);

    int Col() const;
    int Row() const;
    // Moves the current cell through OnSelectCell; a fixed cell or one
    // outside the grid is ignored.
    void SetCol(int col);
    void SetRow(int row);

    bool Editing() const { return editing_; }
    void SetEditing(bool editing);
    // Whether the cell editor is open; opening needs editing on.
    bool EditorMode() const;
    void SetEditorMode(bool open);

    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool defaultDrawing);

    // Setting a default size drops the sizes set for single columns or rows.
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // 0 hides the grid lines; any other width draws lines of one pixel. The
    // lines lie between the cells, outside their widths and heights.
    int GridLineWidth() const { return showGrid() ? 1 : 0; }
    void SetGridLineWidth(int width);

    // The cell's rectangle in the grid's own coordinates; empty outside.
    QRect CellRect(int col, int row) const;

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(int col, int row, const std::string& text)> OnSetEditText;
    std::function<void(int col, int row)> OnGetEditText;
    KeyDownHandler OnKeyDown;
    KeyPressHandler OnKeyPress;
    std::function<void(int col, int row, const QRect& rect, DrawState state, QPainter& painter)> OnDrawCell;

    // Input as a user gives it: a left click on a cell (fixed cells do
    // nothing), characters typed (into the cell editor while it is open, as
    // the focus would have it; '\r' is Enter), and a key without a character.
    void ClickCell(int col, int row);
    void TypeText(std::string_view text);
    void PressKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void updateGeometries() override;

private:
    friend class grid_detail::GridHeader;
    friend class grid_detail::GridCorner;
    friend class grid_detail::GridDelegate;
    friend class grid_detail::GridEditor;
    friend class grid_detail::GridSelectionModel;

    QModelIndex IndexOf(int col, int row) const;
    int GridCol(const QModelIndex& index) const;
    int GridRow(const QModelIndex& index) const;
    void MoveTo(int col, int row);
    bool ApproveSelection(const QModelIndex& index);
    void MakeCurrentQuietly(int col, int row);
    void Reshape(int cols, int rows, int fixedCols, int fixedRows, bool keepCurrent);
    void ApplySizes();
    void OpenEditor();
    void CloseEditor();
    QWidget& KeyTarget();
    void EditorCreated(grid_detail::GridEditor* editor);
    void EditorDestroyed();
    void EditorKeyPress(grid_detail::GridEditor& editor, QKeyEvent& event);
    // The part after the key-down handler.
    void EditorKeyTyped(grid_detail::GridEditor& editor, QKeyEvent& event);
    void EditorTextEdited(int col, int row, const QString& text);
    void PaintCellHook(int col, int row, const QRect& rect, DrawState state, QPainter& painter);

    grid_detail::GridModel* model_;
    grid_detail::GridCorner* corner_;
    QPointer<grid_detail::GridEditor> editor_;
    bool editing_ = false;
    bool defaultDrawing_ = true;
    bool movingQuietly_ = false;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
};

}  // namespace ui
