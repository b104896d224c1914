#pragma once
// A captioned group of radio buttons, one per item, ItemIndex the selected
// one (-1: none). OnClick runs when an item becomes selected, whether the
// user clicked it or the code set ItemIndex; setting the index it already
// has, or -1, runs nothing.

#include <QGroupBox>
#include <string>
#include <vector>

#include "ui/Control.h"

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

class RadioGroup : public Control<QGroupBox> {
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // New items keep the index when it is still an item, else select the
    // last one; runs nothing.
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemCount() const { return static_cast<int>(buttons_.size()); }

    int ItemIndex() const { return itemIndex_; }
    // An index outside -1..ItemCount()-1 goes to the nearer end.
    void SetItemIndex(int index);
    // The item selected before the last change of ItemIndex (-1: none).
    int PreviousItemIndex() const { return previousIndex_; }
    // Selects index (as SetItemIndex) without running OnClick: a handler
    // whose write the board did not take puts the selection back where the
    // board is.
    void RestoreItemIndex(int index);

    // Items fill the columns top to bottom.
    void SetColumns(int columns);

    // The button of an item, for enabling it alone; nullptr outside.
    QRadioButton* Button(int index) const;

    Handler OnClick;

private:
    // The index (kept within the items) selected and shown; false when it
    // was selected already.
    bool Select(int index);
    void LayOut();
    void ShowItemIndex();
    void UserSelected(int index);

    QButtonGroup* group_;
    QGridLayout* layout_;
    std::vector<QRadioButton*> buttons_;
    int itemIndex_ = -1;
    int previousIndex_ = -1;
    int columns_ = 1;
    bool settingButtons_ = false;
};

}  // namespace ui
