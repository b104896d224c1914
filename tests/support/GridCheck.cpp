/*
 * Finds the cells of a string grid whose text Qt would paint cut or elided, by painting each cell
 * into a text recorder and comparing the recorded runs with the room the cell has. Small helper
 * structs reach Qt's protected painting steps, so a cell gets the same option and header code the
 * grid itself uses. GridCells keeps one recorder that each paint clears first, so every Report or
 * HowShown reads only the runs of the last paint. Each check adds a message to faults for each cut
 * cell instead of failing the test itself.
 */
#include "tests/support/GridCheck.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "tests/support/LayoutCheck.h"
#include "tests/support/PaintedTexts.h"
#include "ui/LongestTexts.h"
#include "ui/StringGrid.h"

namespace testing_support {

namespace {

// The protected steps of Qt's painting of a table, called as the table and
// its headers call them.
struct TableOption : QTableView {
    // Naming the protected member through the derived struct passes the access check; the member
    // pointer then applies to any QTableView, so this struct is used only for that access.
    static QStyleOptionViewItem Of(const QTableView& view) {
        QStyleOptionViewItem option;
        (view.*&TableOption::initViewItemOption)(&option);
        return option;
    }
};
struct HeaderSection : QHeaderView {
    // The same access trick as TableOption, here for the header's own section painting.
    static void Paint(const QHeaderView& header, QPainter& painter, const QRect& rect, int section) {
        (header.*&HeaderSection::paintSection)(&painter, rect, section);
    }
};
struct ItemOption : QStyledItemDelegate {
    // Fills the option from the index as the delegate would, so a listed text is drawn with the
    // cell's font, alignment and features.
    static void Fill(const QStyledItemDelegate& delegate, QStyleOptionViewItem& option, const QModelIndex& index) {
        (delegate.*&ItemOption::initStyleOption)(&option, index);
    }
};

enum class Shown { Whole, CutAcross, CutDown, Elided };

// How the runs painted for a cell show its text in the room it has.
Shown HowShown(const std::vector<PaintedText>& runs, const QRect& room, const QString& text) {
    constexpr QChar kEllipsis(0x2026);
    // Text that paints no run at all has been elided away entirely; an empty text with no runs
    // falls through and counts as whole.
    if (!text.isEmpty() && runs.empty()) return Shown::Elided;  // to nothing
    const QRectF inside(room);
    for (const PaintedText& run : runs) {
        // An ellipsis the cell's text does not hold itself must have been added by eliding.
        if (run.text.contains(kEllipsis) && !text.contains(kEllipsis)) return Shown::Elided;
        // The first run that breaks a rule decides; horizontal overflow is reported before
        // vertical.
        if (run.bounds.left() < inside.left() || run.bounds.right() > inside.right()) return Shown::CutAcross;
        if (run.bounds.top() < inside.top() || run.bounds.bottom() > inside.bottom()) return Shown::CutDown;
    }
    return Shown::Whole;
}

class GridCells {
public:
    GridCells(const ui::StringGrid& grid, std::vector<std::string>& faults)
        : grid_(grid), faults_(faults), recorder_(grid), viewOption_(TableOption::Of(grid)) {}

    void CheckDataCells() {
        const QAbstractItemModel& model = *grid_.model();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int col = 0; col < model.columnCount(); ++col) {
                const QModelIndex index = model.index(row, col);
                QStyleOptionViewItem option = viewOption_;
                option.rect = grid_.visualRect(index);
                // Model indices leave out the fixed row and column, so the reported coordinates
                // are shifted by FixedCols and FixedRows into the grid's own cell numbering.
                Paint(grid_, [&](QPainter& painter) { grid_.itemDelegateForIndex(index)->paint(&painter, option, index); });
                Report(col + grid_.FixedCols(), row + grid_.FixedRows(), option.rect, *grid_.viewport());
            }
        }
    }

    void CheckFixedCells() {
        for (const QHeaderView* header : {grid_.horizontalHeader(), grid_.verticalHeader()}) {
            if (header->isHidden()) continue;
            const bool across = header->orientation() == Qt::Horizontal;
            for (int section = 0; section < header->count(); ++section) {
                const int at = header->sectionViewportPosition(section);
                // A horizontal header section is one cell of row 0, laid along the header's width;
                // a vertical one is a cell of column 0.
                const QRect rect = across ? QRect(at, 0, header->sectionSize(section), header->height())
                                          : QRect(0, at, header->width(), header->sectionSize(section));
                Paint(*header, [&](QPainter& painter) { HeaderSection::Paint(*header, painter, rect, section); });
                if (across) {
                    Report(section + grid_.FixedCols(), 0, rect, *header->viewport());
                } else {
                    Report(0, section + grid_.FixedRows(), rect, *header->viewport());
                }
            }
        }
        // The corner cell exists only when there is both a fixed row and a fixed column.
        if (grid_.FixedCols() == 0 || grid_.FixedRows() == 0) return;
        QWidget* corner = grid_.childAt(grid_.CellRect(0, 0).center());
        if (corner == nullptr) return;
        recorder_.Clear();
        // The corner widget is rendered whole, so its own rectangle serves as the cell.
        corner->render(&recorder_);
        Report(0, 0, corner->rect(), *corner);
    }

    // Each data column holds the widest of the texts listed for the grid,
    // and each data row a line of them.
    void CheckListedTexts() {
        const QStringList listed = ui::LongestTexts(grid_);
        const auto* delegate = qobject_cast<const QStyledItemDelegate*>(grid_.itemDelegate());
        const QAbstractItemModel& model = *grid_.model();
        if (listed.isEmpty() || delegate == nullptr || model.rowCount() == 0 || model.columnCount() == 0) return;
        // Those a cell would elide first, by the font's own measure.
        const QFontMetricsF metrics(grid_.font());
        double widest = 0;
        // The font's advance can differ from what the style paints by rounding, so every text
        // within 1 pixel of the widest is tried, not only the widest one.
        for (const QString& text : listed) widest = std::max(widest, metrics.horizontalAdvance(text));
        QStringList candidates;
        for (const QString& text : listed) {
            // The widest text always qualifies, so candidates is never empty and front() below is
            // safe.
            if (metrics.horizontalAdvance(text) >= widest - 1) candidates.append(text);
        }
        for (int col = 0; col < model.columnCount(); ++col) {
            for (const QString& text : candidates) {
                const Shown shown = PaintListed(*delegate, model.index(0, col), text);
                if (shown == Shown::CutAcross || shown == Shown::Elided) {
                    faults_.push_back(Describe(grid_) + ": column " + std::to_string(col + grid_.FixedCols()) +
                                      " cannot hold \"" + text.toStdString() + "\"");
                    // One message per column is enough; the remaining candidates for that column
                    // are skipped.
                    break;
                }
            }
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            // Height does not depend on which text is used, so one candidate is enough to test
            // each row.
            if (PaintListed(*delegate, model.index(row, 0), candidates.front()) == Shown::CutDown) {
                faults_.push_back(Describe(grid_) + ": row " + std::to_string(row + grid_.FixedRows()) +
                                  " lower than a line of text");
            }
        }
    }

private:
    template <typename Painting>
    void Paint(const QWidget& widget, const Painting& painting) {
        recorder_.Clear();
        // The painter ends when Paint returns, so the recorded runs are complete before anyone
        // reads them.
        QPainter painter(&recorder_);
        painter.setFont(widget.font());  // as a painter on the widget starts
        painting(painter);
    }

    // Where a cell can show: its rectangle, cut to the part that shows the
    // grid's contents in a direction the grid cannot scroll.
    QRect Room(QRect cell, const QWidget& shownIn) const {
        const QRect shown = shownIn.rect();
        // A cell is cut to the visible area only along an axis the grid cannot scroll: with the
        // horizontal bar always off, a cell from x = -5 to 60 in a viewport 50 wide becomes 0 to
        // 49.
        if (grid_.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            cell.setLeft(std::max(cell.left(), shown.left()));
            cell.setRight(std::min(cell.right(), shown.right()));
        }
        if (grid_.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            cell.setTop(std::max(cell.top(), shown.top()));
            cell.setBottom(std::min(cell.bottom(), shown.bottom()));
        }
        return cell;
    }

    void Report(int col, int row, const QRect& cell, const QWidget& shownIn) {
        QString text = QString::fromStdString(grid_.Cells(col, row));
        // An empty text can only come back not whole because some run was painted, so front()
        // exists on the next line.
        if (HowShown(recorder_.Texts(), Room(cell, shownIn), text) == Shown::Whole) return;
        if (text.isEmpty()) text = recorder_.Texts().front().text;  // the window's own drawing
        faults_.push_back(Describe(grid_) + ": cell (" + std::to_string(col) + ", " + std::to_string(row) + ") \"" +
                          text.toStdString() + "\" cut");
    }

    // A data cell painted by the grid's style with another text in it.
    Shown PaintListed(const QStyledItemDelegate& delegate, const QModelIndex& index, const QString& text) {
        QStyleOptionViewItem option = viewOption_;
        option.rect = grid_.visualRect(index);
        ItemOption::Fill(delegate, option, index);
        // The option is filled for the real index first, then only its text is swapped, so the
        // listed text is measured in the real cell's conditions.
        option.text = text;
        Paint(grid_, [&](QPainter& painter) {
            grid_.style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, &grid_);
        });
        return HowShown(recorder_.Texts(), Room(option.rect, *grid_.viewport()), text);
    }

    const ui::StringGrid& grid_;
    std::vector<std::string>& faults_;
    TextRecorder recorder_;
    // Built once from the grid and copied for each cell, so one cell's rect or text never reaches
    // the next.
    const QStyleOptionViewItem viewOption_;
};

}  // namespace

void CheckGridCells(const ui::StringGrid& grid, std::vector<std::string>& faults) {
    GridCells cells(grid, faults);
    // The three checks all share one recorder and append to the same faults, in this order.
    cells.CheckDataCells();
    cells.CheckFixedCells();
    cells.CheckListedTexts();
}

}  // namespace testing_support
