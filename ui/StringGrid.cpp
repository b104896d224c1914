/*
 * Shows a grid of text cells addressed by (col, row) over the whole grid, fixed cells included,
 * while the Qt model holds every cell but exposes only the data cells. The fixed row and column
 * are drawn by the two header views, and their crossing by a corner widget. IndexOf, GridCol and
 * GridRow translate between grid and model coordinates. Every change of current cell passes
 * GridSelectionModel, which asks ApproveSelection unless movingQuietly_ is set. The delegate's
 * editor reports its birth and death back through EditorCreated and EditorDestroyed, and its keys
 * come back through EditorKeyPress. Any change of size or fixed counts goes through Reshape, then
 * ApplySizes.
 */
#include "ui/StringGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "ui/ScopedFlag.h"
#include "ui/StringGridParts.h"
#include "ui/Text.h"
#include "ui/UserInput.h"

namespace ui {

using grid_detail::GridCorner;
using grid_detail::GridDelegate;
using grid_detail::GridEditor;
using grid_detail::GridHeader;
using grid_detail::GridModel;
using grid_detail::GridSelectionModel;

StringGrid::StringGrid(QWidget* parent)
    : Control<QTableView>(parent), model_(new GridModel(this)), corner_(new GridCorner(*this)) {
    setHorizontalHeader(new GridHeader(Qt::Horizontal, *this));
    setVerticalHeader(new GridHeader(Qt::Vertical, *this));
    setItemDelegate(new GridDelegate(*this));
    setModel(model_);
    // setModel installed a plain selection model; it is replaced after setModel so it is not
    // replaced again, and the old one is deleted here because setSelectionModel leaves it alive.
    QItemSelectionModel* plainSelection = selectionModel();
    setSelectionModel(new GridSelectionModel(model_, *this));
    delete plainSelection;
    // The current cell is the selection; the grid draws it so.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The editor opens only through OpenEditor (F2, Enter, typing, a click on the current cell),
    // never through Qt's own triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // With one fixed row and column, keepCurrent false makes (1, 1) the current cell.
    Reshape(5, 5, 1, 1, false);
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const { return model_->Cols(); }
int StringGrid::RowCount() const { return model_->Rows(); }
int StringGrid::FixedCols() const { return model_->FixedCols(); }
int StringGrid::FixedRows() const { return model_->FixedRows(); }

// Example: 3 columns with 1 fixed, SetColCount(0) gives 1 column and min(1, 0) = 0 fixed, so the
// fixed count stays below the count.
void StringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    Reshape(count, RowCount(), std::min(FixedCols(), count - 1), FixedRows(), true);
}

void StringGrid::SetRowCount(int count) {
    count = std::max(count, 1);
    Reshape(ColCount(), count, FixedCols(), std::min(FixedRows(), count - 1), true);
}

// Only counts 0 or 1 pass; keepCurrent false moves the current cell to the first data cell.
void StringGrid::SetFixedCols(int count) {
    if (count < 0 || count > 1 || count >= ColCount()) return;
    Reshape(ColCount(), RowCount(), count, FixedRows(), false);
}

void StringGrid::SetFixedRows(int count) {
    if (count < 0 || count > 1 || count >= RowCount()) return;
    Reshape(ColCount(), RowCount(), FixedCols(), count, false);
}

std::string StringGrid::Cells(int col, int row) const { return ToStdString(model_->Cell(col, row)); }

void StringGrid::SetCells(int col, int row, const std::string& text) {
    model_->SetCell(col, row, ToQString(text));
    // Cell (0, 0) is drawn by the corner widget, which the model's signals do not reach, so it is
    // repainted here.
    if (col == 0 && row == 0) corner_->update();
}

// currentIndex is in model coordinates; GridCol adds the fixed count back and gives -1 when no
// cell is current.
int StringGrid::Col() const { return GridCol(currentIndex()); }
int StringGrid::Row() const { return GridRow(currentIndex()); }

void StringGrid::SetCol(int col) { MoveTo(col, Row()); }
void StringGrid::SetRow(int row) { MoveTo(Col(), row); }

void StringGrid::SetEditing(bool editing) {
    // Closing while editing_ is still true commits the editor's text before the model stops being
    // editable.
    if (!editing) CloseEditor();
    editing_ = editing;
    model_->SetEditable(editing);
}

// editor_ is a QPointer, so it also reads null once the editor widget is gone.
bool StringGrid::EditorMode() const { return editor_ != nullptr; }

void StringGrid::SetEditorMode(bool open) {
    if (open) {
        OpenEditor();
    } else {
        CloseEditor();
    }
}

// Each of the viewport, both headers and the corner reads defaultDrawing_ when it paints, so all
// four are repainted.
void StringGrid::SetDefaultDrawing(bool defaultDrawing) {
    defaultDrawing_ = defaultDrawing;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    corner_->update();
}

void StringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(width, 0);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    ApplySizes();
}

void StringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, 0);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    ApplySizes();
}

int StringGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? colWidths_[static_cast<size_t>(col)] : 0;
}

// The new width takes effect on the header sections only through ApplySizes.
void StringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    colWidths_[static_cast<size_t>(col)] = std::max(width, 0);
    ApplySizes();
}

int StringGrid::RowHeight(int row) const {
    return row >= 0 && row < RowCount() ? rowHeights_[static_cast<size_t>(row)] : 0;
}

void StringGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    rowHeights_[static_cast<size_t>(row)] = std::max(height, 0);
    ApplySizes();
}

// GridLineWidth follows showGrid, so it is only ever 0 or 1; ApplySizes adds it to each section.
void StringGrid::SetGridLineWidth(int width) {
    setShowGrid(width > 0);
    ApplySizes();
}

// Data cells come from the view's rectangle moved by the viewport's place in the grid, fixed ones
// from header sections moved by the header's place. Example: with one fixed column, cell (3, 0) is
// horizontal section 3 - 1 = 2.
QRect StringGrid::CellRect(int col, int row) const {
    if (!model_->Contains(col, row)) return {};
    const bool fixedRow = row < FixedRows();
    const bool fixedCol = col < FixedCols();
    if (fixedRow && fixedCol) return corner_->geometry();
    if (fixedRow) {
        const QHeaderView* header = horizontalHeader();
        const QRect section(header->sectionViewportPosition(col - FixedCols()), 0, header->sectionSize(col - FixedCols()),
                            header->height());
        return section.translated(header->geometry().topLeft());
    }
    if (fixedCol) {
        const QHeaderView* header = verticalHeader();
        const QRect section(0, header->sectionViewportPosition(row - FixedRows()), header->width(),
                            header->sectionSize(row - FixedRows()));
        return section.translated(header->geometry().topLeft());
    }
    return visualRect(IndexOf(col, row)).translated(viewport()->geometry().topLeft());
}

// Fixed cells give an invalid index and are ignored; scrollTo comes first so the cell's centre
// lies inside the viewport when clicked.
void StringGrid::ClickCell(int col, int row) {
    const QModelIndex index = IndexOf(col, row);
    if (!index.isValid()) return;
    scrollTo(index);
    ClickAt(*viewport(), visualRect(index).center());
}

// KeyTarget is taken again for each character: the first one may open the editor, and the ones
// after it must go to that editor.
void StringGrid::TypeText(std::string_view text) {
    for (char ch : text) {
        const QKeyEvent press = KeyPressTyping(ch);
        SendKey(KeyTarget(), press.key(), press.modifiers(), press.text());
    }
}

void StringGrid::PressKey(int qtKey, Qt::KeyboardModifiers modifiers) { SendKey(KeyTarget(), qtKey, modifiers); }

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // While the editor is open it has the keys: one it leaves (F1, F5)
    // comes on to the grid, and was offered to OnKeyDown there already.
    if (editor_ == nullptr && RunKeyDown(*event, OnKeyDown)) return;
    // F2 opens the editor only when editing is on and a cell is current; otherwise OpenEditor does
    // nothing.
    if (event->key() == Qt::Key_F2) {
        OpenEditor();
        event->accept();
        return;
    }
    const char typed = TypedCharOf(*event);
    if (typed != 0) {
        event->accept();  // characters never start Qt's keyboard search
        // Printable characters and backspace start the editor; others, such as Enter or Escape, go
        // to the key-press handler below.
        if (editing_ && (typed >= ' ' || typed == '\b') && currentIndex().isValid()) {
            // The editor opens with the text selected; the key replaces it
            // and reaches the key-press handler there.
            OpenEditor();
            if (editor_) EditorKeyTyped(*editor_, *event);
            return;
        }
        // A copy the handler may change; Enter opens the editor only if it is still '\r'
        // afterwards, so a handler can swallow it by changing it.
        char key = typed;
        if (OnKeyPress) OnKeyPress(key);
        if (key == '\r' && editing_) OpenEditor();
        return;
    }
    // Navigation keys use QTableView's own movement, which sets the current index through
    // GridSelectionModel and so runs OnSelectCell; every other key is ignored and passes to the
    // parent.
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: Control<QTableView>::keyPressEvent(event); return;
        default: event->ignore();
    }
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Fixed cells are never in the viewport, so only a data cell can match the current index.
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex()) {
        // A click on the current cell opens the editor of an editing grid,
        // and selects the cell again in any other.
        setFocus(Qt::MouseFocusReason);
        if (editing_) {
            OpenEditor();
        } else {
            ApproveSelection(index);
        }
        // The base handler is skipped on this path, so the mouse handler is run here.
        RunMouseHandler(OnMouseDown, *event);
        event->accept();
        return;
    }
    // A left click elsewhere commits and closes the editor before the base class moves the current
    // cell.
    if (event->button() == Qt::LeftButton) CloseEditor();
    Control<QTableView>::mousePressEvent(event);
}

void StringGrid::updateGeometries() {
    Control<QTableView>::updateGeometries();
    const bool cornerShown = FixedCols() > 0 && FixedRows() > 0;
    corner_->setVisible(cornerShown);
    if (!cornerShown) return;
    // The corner covers the crossing of the two headers, sized to the vertical header's width and
    // the horizontal header's height; raise keeps it above them.
    corner_->setGeometry(verticalHeader()->geometry().left(), horizontalHeader()->geometry().top(),
                         verticalHeader()->width(), horizontalHeader()->height());
    corner_->raise();
}

// Example: with one fixed row and column, cell (1, 1) is model index (0, 0), and cell (0, 3) gives
// an invalid index.
QModelIndex StringGrid::IndexOf(int col, int row) const {
    if (!model_->Contains(col, row) || col < FixedCols() || row < FixedRows()) return {};
    return model_->index(row - FixedRows(), col - FixedCols());
}

int StringGrid::GridCol(const QModelIndex& index) const { return index.isValid() ? index.column() + FixedCols() : -1; }

int StringGrid::GridRow(const QModelIndex& index) const { return index.isValid() ? index.row() + FixedRows() : -1; }

void StringGrid::MoveTo(int col, int row) {
    const QModelIndex index = IndexOf(col, row);
    if (!index.isValid()) return;
    if (index == currentIndex()) {
        ApproveSelection(index);  // nothing to move, but the handler runs as for a move
        return;
    }
    // Goes through GridSelectionModel::setCurrentIndex, where OnSelectCell may refuse the move.
    setCurrentIndex(index);
}

bool StringGrid::ApproveSelection(const QModelIndex& index) {
    if (movingQuietly_) return true;
    // Starts true, so with no handler every move is allowed.
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(GridCol(index), GridRow(index), canSelect);
    return canSelect;
}

void StringGrid::MakeCurrentQuietly(int col, int row) {
    ScopedFlag quietly(movingQuietly_);
    // movingQuietly_ makes ApproveSelection pass without OnSelectCell; NoUpdate changes the
    // current cell without touching the selection.
    selectionModel()->setCurrentIndex(IndexOf(col, row), QItemSelectionModel::NoUpdate);
}

void StringGrid::Reshape(int cols, int rows, int fixedCols, int fixedRows, bool keepCurrent) {
    // Read before the model reset, which drops the current index.
    const int col = Col();
    const int row = Row();
    // Closed first so the editor's text is committed against the old shape.
    CloseEditor();
    model_->Reshape(cols, rows, fixedCols, fixedRows);
    // Existing sizes stay; new columns and rows take the defaults.
    colWidths_.resize(static_cast<size_t>(cols), defaultColWidth_);
    rowHeights_.resize(static_cast<size_t>(rows), defaultRowHeight_);
    horizontalHeader()->setVisible(fixedRows > 0);
    verticalHeader()->setVisible(fixedCols > 0);
    ApplySizes();
    // Example: 5 x 5 with one fixed, current (4, 4), SetColCount(3) gives col clamp(4, 1, 2) = 2
    // and row 4.
    if (keepCurrent && col >= 0 && row >= 0) {
        MakeCurrentQuietly(std::clamp(col, fixedCols, cols - 1), std::clamp(row, fixedRows, rows - 1));
    } else {
        MakeCurrentQuietly(fixedCols, fixedRows);
    }
    // Runs again so the corner's visibility follows the headers just shown or hidden.
    updateGeometries();
}

void StringGrid::ApplySizes() {
    // Qt draws the grid line inside a section; the section holds the line
    // and the cell.
    const int line = GridLineWidth();
    QHeaderView* columns = horizontalHeader();
    QHeaderView* rows = verticalHeader();
    // Example: a width of 64 with grid lines gives sections of 65 pixels.
    columns->setDefaultSectionSize(defaultColWidth_ + line);
    rows->setDefaultSectionSize(defaultRowHeight_ + line);
    // Section numbers are the grid's numbers minus the fixed count, since headers hold only data
    // columns and rows.
    for (int col = FixedCols(); col < ColCount(); ++col) columns->resizeSection(col - FixedCols(), ColWidth(col) + line);
    for (int row = FixedRows(); row < RowCount(); ++row) rows->resizeSection(row - FixedRows(), RowHeight(row) + line);
    // The fixed column's width becomes the vertical header's width, and the fixed row's height the
    // horizontal header's height.
    if (FixedCols() > 0) rows->setFixedWidth(ColWidth(0) + line);
    if (FixedRows() > 0) columns->setFixedHeight(RowHeight(0) + line);
    updateGeometries();
}

void StringGrid::OpenEditor() {
    if (!editing_ || editor_ || !currentIndex().isValid()) return;
    // Runs before edit so a handler that calls SetCells has its text shown by the editor.
    if (OnGetEditText) OnGetEditText(Col(), Row());
    edit(currentIndex());
    // editor_ is set by the delegate's createEditor during edit, so it is checked only after that
    // call.
    if (editor_) editor_->selectAll();
}

void StringGrid::CloseEditor() {
    if (!editor_) return;
    // Held in a local because closing the editor runs EditorDestroyed, which clears editor_.
    QWidget* editor = editor_;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    editor_ = nullptr;
}

QWidget& StringGrid::KeyTarget() {
    if (editor_) return *editor_;
    return *this;
}

void StringGrid::EditorCreated(GridEditor* editor) { editor_ = editor; }

void StringGrid::EditorDestroyed() { editor_ = nullptr; }

void StringGrid::EditorKeyPress(GridEditor& editor, QKeyEvent& event) {
    event.accept();
    // OnKeyDown runs first; a key it takes goes no further.
    if (RunKeyDown(event, OnKeyDown)) return;
    EditorKeyTyped(editor, event);
}

void StringGrid::EditorKeyTyped(GridEditor& editor, QKeyEvent& event) {
    event.accept();
    // Vertical moves commit and close the editor and go to the table's own movement; Left and
    // Right stay inside the line edit.
    switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            CloseEditor();
            Control<QTableView>::keyPressEvent(&event);
            return;
        default: break;
    }
    const char typed = TypedCharOf(event);
    // Keys without a character go straight to the line edit.
    if (typed == 0) {
        editor.PassKey(event);
        return;
    }
    char key = typed;
    if (OnKeyPress) OnKeyPress(key);
    // A handler swallows a character by setting it to 0; Tab is dropped as well.
    if (key == 0 || key == '\t') return;
    // Enter and Escape (27) both close through CloseEditor, which commits; the cell already holds
    // the typed text from EditorTextEdited.
    if (key == '\r' || key == 27) {
        CloseEditor();
        return;
    }
    if (key == typed) {
        editor.PassKey(event);
    } else {
        // A replaced character is typed as a new key event, with Ctrl dropped so the line edit
        // takes it as text.
        QKeyEvent replaced = KeyPressTyping(key, event.modifiers() & ~Qt::ControlModifier);
        editor.PassKey(replaced);
    }
}

void StringGrid::EditorTextEdited(int col, int row, const QString& text) {
    // The model is set before the handler, so Cells reads the new text inside it.
    model_->SetCell(col, row, text);
    if (OnSetEditText) OnSetEditText(col, row, ToStdString(text));
}

void StringGrid::PaintCellHook(int col, int row, const QRect& rect, DrawState state, QPainter& painter) {
    if (!OnDrawCell) return;
    const QPalette& colors = palette();
    // save and restore keep the handler's painter changes from reaching later cells; the clip
    // keeps its drawing in the cell.
    painter.save();
    painter.setClipRect(rect);
    painter.setFont(font());
    // The brush and pen match what the grid drew: button colours for fixed cells, highlight for
    // the current cell, base for the rest.
    if (state.fixed) {
        painter.setBrush(colors.button());
        painter.setPen(colors.buttonText().color());
    } else if (state.selected) {
        painter.setBrush(colors.highlight());
        painter.setPen(colors.highlightedText().color());
    } else {
        painter.setBrush(colors.base());
        painter.setPen(colors.text().color());
    }
    OnDrawCell(col, row, rect, state, painter);
    painter.restore();
}

}  // namespace ui
