#pragma once
// A drop-down list. Setting ItemIndex or the items from the code runs
// nothing; the user's choice of an item runs OnClick, then OnChange. In an
// editable combo box, typing runs OnChange too. Assistive technology reads
// it by its label, with the chosen item as its value; the edit of an
// editable box carries the same name.

#include <QComboBox>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class ComboBox : public Control<QComboBox> {
    // A class name of its own, so that its accessible interface
    // (ComboAccessible) is the one assistive technology gets.
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

    // New items leave no item selected.
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemCount() const { return count(); }
    // Keeps the selection (or none).
    void AddItem(const std::string& item);
    void Clear();

    int ItemIndex() const { return currentIndex(); }
    // An index outside the items selects none.
    void SetItemIndex(int index);
    // The item the box showed when the user's last choice began (-1: none),
    // also when the user chose the item it showed: for a handler that puts
    // the user's choice back when the board did not take it.
    int PreviousItemIndex() const { return choiceBefore_; }

    // The selected item's text, or the typed one of an editable box.
    std::string Text() const;
    void SetText(const std::string& text);

    void SetEditable(bool editable);

    Handler OnChange;
    Handler OnClick;

    // Each way the user chooses (the drop-down, keys, the wheel) first
    // notes the item shown.
    void showPopup() override;

protected:
    // By the time a box shows, its label or name is set: its edit takes it.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UserChose();

    int choiceBefore_ = -1;
};

}  // namespace ui
