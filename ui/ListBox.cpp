/*
 * Wraps QListWidget and runs OnClick from currentRowChanged only for the user's changes, because
 * each method here that changes rows holds settingItems_ through a ScopedFlag.
 */
#include "ui/ListBox.h"

#include "ui/ScopedFlag.h"
#include "ui/Text.h"

namespace ui {

ListBox::ListBox(QWidget* parent) : Control<QListWidget>(parent) {
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, where nothing is selected, never runs OnClick.
        if (!settingItems_ && row >= 0 && OnClick) OnClick();
    });
}

void ListBox::SetItems(const std::vector<std::string>& items) {
    ScopedFlag setting(settingItems_);
    clear();
    addItems(ToQStringList(items));
    setCurrentRow(-1);
}

std::vector<std::string> ListBox::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i) items.push_back(ToStdString(item(i)->text()));
    return items;
}

void ListBox::AddItem(const std::string& text) {
    ScopedFlag setting(settingItems_);
    addItem(ToQString(text));
}

void ListBox::Clear() {
    ScopedFlag setting(settingItems_);
    clear();
}

void ListBox::SetItemIndex(int index) {
    ScopedFlag setting(settingItems_);
    // An index outside the items clears the selection: index 5 with 3 items sets row -1.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

}  // namespace ui
