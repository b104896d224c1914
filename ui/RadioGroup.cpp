/*
 * Keeps the selected item in itemIndex_ and mirrors it onto a QButtonGroup of QRadioButtons whose
 * ids are their item indexes. Code changes go through Select and ShowItemIndex, which set the
 * buttons under settingButtons_ so that the group's toggled signal ignores them. A user's click
 * reaches UserSelected through that signal. Both paths move the old index into previousIndex_
 * before OnClick runs.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

#include "ui/ScopedFlag.h"
#include "ui/Text.h"

namespace ui {

RadioGroup::RadioGroup(QWidget* parent)
    : Control<QGroupBox>(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
    // Items share the group's height evenly with narrow margins, as the
    // windows' small designed groups need.
    layout_->setContentsMargins(6, 2, 6, 2);
    layout_->setVerticalSpacing(0);
    // The group reports every toggle, unselecting ones too; only a newly checked button that the
    // code did not set counts as the user's choice.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !settingButtons_) UserSelected(id);
    });
}

std::string RadioGroup::Caption() const { return ToStdString(title()); }

void RadioGroup::SetCaption(const std::string& caption) {
    setTitle(ToQString(caption));
    CaptionChanged(WithoutMnemonic(title()));
}

void RadioGroup::SetItems(const std::vector<std::string>& items) {
    ScopedFlag setting(settingButtons_);
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(ToQString(items[i]), this);
        button->setAccessibleName(WithoutMnemonic(button->text()));
        group_->addButton(button, static_cast<int>(i));
        buttons_.push_back(button);
    }
    // With no items ItemCount()-1 is -1, so both indexes become -1; with 3 items an index of 5
    // becomes 2.
    itemIndex_ = std::min(itemIndex_, ItemCount() - 1);
    previousIndex_ = std::min(previousIndex_, ItemCount() - 1);
    LayOut();
    ShowItemIndex();
}

std::vector<std::string> RadioGroup::Items() const {
    std::vector<std::string> items;
    for (const QRadioButton* button : buttons_) items.push_back(ToStdString(button->text()));
    return items;
}

void RadioGroup::SetItemIndex(int index) {
    // OnClick needs an actual change to a real item, so going to -1 changes the index silently.
    if (Select(index) && itemIndex_ >= 0 && OnClick) OnClick();
}

void RadioGroup::RestoreItemIndex(int index) { Select(index); }

bool RadioGroup::Select(int index) {
    // With 3 items, 7 becomes 2 and -5 becomes -1.
    index = std::clamp(index, -1, ItemCount() - 1);
    if (index == itemIndex_) return false;
    previousIndex_ = itemIndex_;
    itemIndex_ = index;
    ShowItemIndex();
    return true;
}

void RadioGroup::SetColumns(int columns) {
    columns_ = std::max(columns, 1);
    LayOut();
}

QRadioButton* RadioGroup::Button(int index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void RadioGroup::LayOut() {
    for (QRadioButton* button : buttons_) layout_->removeWidget(button);
    const int count = ItemCount();
    // Rows per column, rounded up: 5 items in 2 columns give 3 rows, so items 3 and 4 start the
    // second column. The floor of 1 keeps the divisions below from dividing by zero when there are
    // no items.
    const int perColumn = std::max((count + columns_ - 1) / columns_, 1);
    for (int i = 0; i < count; ++i) layout_->addWidget(buttons_[static_cast<size_t>(i)], i % perColumn, i / perColumn);
}

void RadioGroup::ShowItemIndex() {
    ScopedFlag setting(settingButtons_);
    if (itemIndex_ >= 0) {
        buttons_[static_cast<size_t>(itemIndex_)]->setChecked(true);
        return;
    }
    group_->setExclusive(false);  // an exclusive group keeps one button checked
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_->setExclusive(true);
}

void RadioGroup::UserSelected(int index) {
    if (index == itemIndex_) return;
    previousIndex_ = itemIndex_;
    itemIndex_ = index;
    if (OnClick) OnClick();
}

}  // namespace ui
