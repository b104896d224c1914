#pragma once
// A list whose items each carry a tick, drawn by the owner: the list draws
// the tick box at the left of each item and OnDrawItem paints the rest of
// the item (its background and text). Items have one fixed height. Like
// ListBox, setting items or the index from the code runs nothing.

#include <QPainter>
#include <QRect>
#include <functional>

#include "ui/Keys.h"
#include "ui/ListBox.h"

namespace ui {

class CheckListBox : public ListBox {
public:
    // index, the item's rectangle right of its tick box, selected.
    using DrawItemHandler = std::function<void(int index, const QRect& rect, bool selected, QPainter& painter)>;

    explicit CheckListBox(QWidget* parent = nullptr);

    bool Checked(int index) const;
    // Changes the tick only when it differs (painting may call it).
    void SetChecked(int index, bool checked);

    // The text of an item; empty outside the items.
    std::string ItemText(int index) const;
    void SetItemText(int index, const std::string& text);

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // The rectangle of an item in the list's viewport.
    QRect ItemRect(int index) const;

    DrawItemHandler OnDrawItem;
    KeyDownHandler OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Delegate;
    int itemHeight_ = 13;
};

}  // namespace ui
