#pragma once
// The pieces StringGrid is built of: the cell store as a Qt model (fixed row
// and column as header data), the headers and corner that draw the fixed
// cells, the cell painter and editor, and the selection model that asks
// OnSelectCell before the current cell moves. Only StringGrid uses them.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

namespace ui {
class StringGrid;
}

namespace ui::grid_detail {

// Cells in grid coordinates; the Qt model shows the data cells, and the
// fixed row and column as the horizontal and vertical header texts.
class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    bool Contains(int col, int row) const { return col >= 0 && col < cols_ && row >= 0 && row < rows_; }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetEditable(bool editable);
    // Keeps the text of the cells inside both shapes.
    void Reshape(int cols, int rows, int fixedCols, int fixedRows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int cols_ = 0;
    int rows_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    bool editable_ = false;
    std::vector<QString> cells_;  // row by row
};

// The fixed row (horizontal) or column (vertical).
class GridHeader final : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, StringGrid& grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    StringGrid& grid_;
};

// The fixed cell (0, 0), over the table's own corner button.
class GridCorner final : public QWidget {
public:
    explicit GridCorner(StringGrid& grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    StringGrid& grid_;
};

class GridEditor final : public QLineEdit {
public:
    GridEditor(StringGrid& grid, int col, int row, QWidget* parent);

    // The line edit's own handling of a key.
    void PassKey(QKeyEvent& event) { QLineEdit::keyPressEvent(&event); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StringGrid& grid_;
};

class GridDelegate final : public QStyledItemDelegate {
public:
    explicit GridDelegate(StringGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The cell follows every change in the editor already.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

protected:
    // Keys reach the editor as typed; the grid decides what Enter, Escape
    // and the arrows do.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    StringGrid& grid_;
};

class GridSelectionModel final : public QItemSelectionModel {
public:
    GridSelectionModel(QAbstractItemModel* model, StringGrid& grid);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    StringGrid& grid_;
};

}  // namespace ui::grid_detail
