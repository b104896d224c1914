/*
 * A delegate paints each row in two parts: a style-drawn tick box in a square as tall as the row,
 * then the remaining rectangle, handed to OnDrawItem or, without one, filled with palette colours
 * and the item text. The row height comes from ItemHeight through the delegate's size hint, and
 * uniform item sizes let the view use one height for all rows. The item accessors return a default
 * or do nothing for an index with no item.
 */
#include "ui/CheckListBox.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include "ui/Text.h"

namespace ui {

class CheckListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CheckListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect all = option.rect;
        const int box = all.height();
        // The tick box, as the list draws it for every item.
        QStyleOptionButton tick;
        // The box is a square of the row's height, one pixel in from the left; the rest starts two
        // pixels after it. For a 13-pixel row at x 0 the tick spans 1..13 and the rest starts at
        // 15.
        tick.rect = QRect(all.left() + 1, all.top(), box, box);
        // The tick is drawn enabled whatever the list's own state, and ticked only for
        // Qt::Checked, so a partly checked item shows an empty box.
        tick.state = QStyle::State_Enabled |
                     (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        // save and restore keep the style's pen and brush changes away from the painting of the
        // rest of the item.
        painter->save();
        list_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, &list_);
        painter->restore();
        const QRect rest(all.left() + box + 2, all.top(), all.width() - box - 2, all.height());
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        // The clip keeps the owner's painting off the tick box and off the neighbouring rows.
        painter->setClipRect(rest);
        painter->setFont(list_.font());
        if (list_.OnDrawItem) {
            list_.OnDrawItem(index.row(), rest, selected, *painter);
        } else {
            // Without an owner: the system's colours and the item's text.
            const QPalette& colours = option.palette;
            painter->fillRect(rest, selected ? colours.highlight() : colours.base());
            painter->setPen(selected ? colours.highlightedText().color() : colours.text().color());
            painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Width comes from the default hint and height is fixed to ItemHeight, so SetItemHeight
        // changes every row once layout runs again.
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_.ItemHeight()};
    }

private:
    CheckListBox& list_;
};

CheckListBox::CheckListBox(QWidget* parent) : ListBox(parent) {
    setItemDelegate(new Delegate(*this));
    setUniformItemSizes(true);
}

bool CheckListBox::Checked(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr && entry->checkState() == Qt::Checked;
}

void CheckListBox::SetChecked(int index, bool checked) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return;
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    // An item with no check-state data reads as unchecked, so without the validity test an
    // unchecked request would never store a state. Otherwise it writes only on a change, which
    // keeps calls made during painting from emitting item changes.
    if (entry->checkState() != state || !entry->data(Qt::CheckStateRole).isValid()) entry->setCheckState(state);
}

std::string CheckListBox::ItemText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? ToStdString(entry->text()) : std::string();
}

void CheckListBox::SetItemText(int index, const std::string& text) {
    if (QListWidgetItem* entry = item(index)) entry->setText(ToQString(text));
}

void CheckListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    // doItemsLayout makes the view ask sizeHint again, so the new height reaches rows that already
    // exist.
    doItemsLayout();
}

QRect CheckListBox::ItemRect(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? visualItemRect(entry) : QRect();
}

void CheckListBox::keyPressEvent(QKeyEvent* event) {
    // OnKeyDown sees the key first; when RunKeyDown returns true the list's own key handling is
    // skipped.
    if (RunKeyDown(*event, OnKeyDown)) return;
    ListBox::keyPressEvent(event);
}

}  // namespace ui
