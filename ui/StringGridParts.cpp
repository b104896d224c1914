/*
 * Holds the grid's cells and draws them for StringGrid. GridModel stores every cell row by row,
 * fixed ones included, but exposes only the data cells as items and the fixed row and column as
 * header data. GridHeader and GridCorner draw the fixed cells, and GridDelegate draws the data
 * cells, marking the current one as selected, and makes the GridEditor line edit.
 * GridSelectionModel lets the grid refuse a change of current cell. Each part calls back into
 * StringGrid through its friend access, and each hands its painter to PaintCellHook after drawing.
 */
#include "ui/StringGridParts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "ui/StringGrid.h"

namespace ui::grid_detail {

namespace {
// Shared by data cells, headers and the corner so all text lines up the same way.
constexpr Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

QString GridModel::Cell(int col, int row) const {
    if (!Contains(col, row)) return {};
    // Row-major: with 5 columns, cell (2, 3) is at 3 * 5 + 2 = 17.
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
}

void GridModel::SetCell(int col, int row, const QString& text) {
    if (!Contains(col, row)) return;
    QString& cell = cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)];
    // Unchanged text sends no signal, so the editor of that cell is not reset.
    if (cell == text) return;
    cell = text;
    // A fixed-row cell is a horizontal header section and a fixed-column cell a vertical one; the
    // corner cell sends nothing, as StringGrid::SetCells repaints it itself.
    if (row < fixedRows_ && col >= fixedCols_) {
        emit headerDataChanged(Qt::Horizontal, col - fixedCols_, col - fixedCols_);
    } else if (col < fixedCols_ && row >= fixedRows_) {
        emit headerDataChanged(Qt::Vertical, row - fixedRows_, row - fixedRows_);
    } else if (row >= fixedRows_ && col >= fixedCols_) {
        const QModelIndex changed = index(row - fixedRows_, col - fixedCols_);
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    }
}

void GridModel::SetEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    // Signals the whole data area so views repaint every cell after the flag change; an empty data
    // area sends nothing.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::Reshape(int cols, int rows, int fixedCols, int fixedRows) {
    beginResetModel();
    std::vector<QString> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    // Only the overlap of old and new shapes is copied; Cell still reads the old cols_ and rows_
    // because the fields change only after the loop.
    for (int row = 0; row < std::min(rows, rows_); ++row) {
        for (int col = 0; col < std::min(cols, cols_); ++col) {
            cells[static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col)] = Cell(col, row);
        }
    }
    cells_ = std::move(cells);
    cols_ = cols;
    rows_ = rows;
    fixedCols_ = fixedCols;
    fixedRows_ = fixedRows;
    endResetModel();
}

// Model rows and columns leave out the fixed ones.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_ - fixedRows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_ - fixedCols_; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Model indexes are shifted back by the fixed counts to reach grid cells.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Cell(index.column() + fixedCols_, index.row() + fixedRows_);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kCellAlignment);
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kCellAlignment);
    if (role != Qt::DisplayRole) return {};
    // Header text is row 0 for columns and column 0 for rows, offset past the corner.
    return orientation == Qt::Horizontal ? Cell(section + fixedCols_, 0) : Cell(0, section + fixedRows_);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) flags |= Qt::ItemIsEditable;
    return flags;
}

GridHeader::GridHeader(Qt::Orientation orientation, StringGrid& grid) : QHeaderView(orientation, &grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // Fixed sections with a minimum of 0 let the grid's own widths, even 0, hold exactly.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(0);
    setDefaultAlignment(kCellAlignment);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (grid_.defaultDrawing_) {
        // The base paint changes the painter, so its state is restored before the hook sees it.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
    } else {
        // Without default drawing the section is only filled, with the button brush PaintCellHook
        // also sets.
        painter->fillRect(rect, palette().button());
    }
    const bool horizontal = orientation() == Qt::Horizontal;
    const int col = horizontal ? logicalIndex + grid_.FixedCols() : 0;
    const int row = horizontal ? 0 : logicalIndex + grid_.FixedRows();
    grid_.PaintCellHook(col, row, rect, DrawState{false, false, true}, *painter);
}

GridCorner::GridCorner(StringGrid& grid) : QWidget(&grid), grid_(grid) {}

void GridCorner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (grid_.defaultDrawing_) {
        // The corner draws itself as one header section showing cell (0, 0).
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect();
        option.text = grid_.model_->Cell(0, 0);
        option.textAlignment = kCellAlignment;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    } else {
        painter.fillRect(rect(), palette().button());
    }
    grid_.PaintCellHook(0, 0, rect(), DrawState{false, false, true}, painter);
}

// Accepted so clicks on the corner do not reach the grid beneath it.
void GridCorner::mousePressEvent(QMouseEvent* event) { event->accept(); }

GridEditor::GridEditor(StringGrid& grid, int col, int row, QWidget* parent) : QLineEdit(parent), grid_(grid) {
    setFrame(false);
    // The cell is fixed when the editor is made; every user edit writes it to the grid at once,
    // while setText sends no textEdited.
    connect(this, &QLineEdit::textEdited, this, [this, col, row](const QString& text) {
        grid_.EditorTextEdited(col, row, text);
    });
}

// All keys go to the grid first, which decides what the line edit gets.
void GridEditor::keyPressEvent(QKeyEvent* event) { grid_.EditorKeyPress(*this, *event); }

GridDelegate::GridDelegate(StringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view runs with NoSelection, so the selected state comes from the current index, not from
    // Qt's selection.
    const bool current = index == grid_.currentIndex();
    const DrawState state{current, current && grid_.hasFocus(), false};
    QStyleOptionViewItem cell(option);
    if (current) {
        cell.state |= QStyle::State_Selected;
    } else {
        cell.state &= ~QStyle::State_Selected;
    }
    if (grid_.defaultDrawing_) {
        QStyledItemDelegate::paint(painter, cell, index);
    } else {
        painter->fillRect(option.rect, current ? option.palette.highlight() : option.palette.base());
    }
    grid_.PaintCellHook(grid_.GridCol(index), grid_.GridRow(index), option.rect, state, *painter);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The grid learns of the editor here, inside edit, before OpenEditor reads editor_.
    auto* editor = new GridEditor(grid_, grid_.GridCol(index), grid_.GridRow(index), parent);
    grid_.EditorCreated(editor);
    return editor;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The grid's pointer is cleared before the base class disposes of the widget.
    grid_.EditorDestroyed();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Also called when the cell changes while it is edited: leave the
    // editor's selection and cursor alone when the text is the same.
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() != text) line->setText(text);
}

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, StringGrid& grid)
    : QItemSelectionModel(model, &grid), grid_(grid) {}

void GridSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    // Only a move to a different valid cell is asked about; a refusal leaves the current cell
    // unchanged.
    if (index.isValid() && index != currentIndex() && !grid_.ApproveSelection(index)) return;
    QItemSelectionModel::setCurrentIndex(index, command);
}

}  // namespace ui::grid_detail
