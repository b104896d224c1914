#pragma once
// A list of items. Setting ItemIndex or the items from the code runs nothing;
// the user's selection of another item (mouse or keys) runs OnClick.

#include <QListWidget>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class ListBox : public Control<QListWidget> {
public:
    explicit ListBox(QWidget* parent = nullptr);

    // New items leave no item selected.
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemCount() const { return count(); }
    void AddItem(const std::string& item);
    void Clear();

    int ItemIndex() const { return currentRow(); }
    // An index outside the items selects none.
    void SetItemIndex(int index);

    Handler OnClick;

private:
    bool settingItems_ = false;
};

}  // namespace ui
