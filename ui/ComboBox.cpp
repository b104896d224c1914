/*
 * Only a user's choice, reported by Qt's activated signal, runs OnClick and then OnChange, and
 * typing in an editable box runs OnChange. Setting the items, the index or the text from code runs
 * neither. Opening the popup, a key press or a wheel turn first records the current index in
 * choiceBefore_.
 */
#include "ui/ComboBox.h"

#include <QLineEdit>

#include "ui/ComboAccessible.h"
#include "ui/Text.h"

namespace ui {

ComboBox::ComboBox(QWidget* parent) : Control<QComboBox>(parent) {
    InstallComboAccessible();
    connect(this, &QComboBox::activated, this, [this] { UserChose(); });
}

void ComboBox::SetItems(const std::vector<std::string>& items) {
    clear();
    addItems(ToQStringList(items));
    setCurrentIndex(-1);  // Qt selects the first item added to an empty box
}

std::vector<std::string> ComboBox::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i) items.push_back(ToStdString(itemText(i)));
    return items;
}

void ComboBox::AddItem(const std::string& item) {
    const int selected = currentIndex();
    // Qt selects the first item added to an empty box; restoring the former index keeps a box with
    // no choice at -1.
    addItem(ToQString(item));
    setCurrentIndex(selected);
}

void ComboBox::Clear() { clear(); }

// An index outside 0..count-1 clears the choice: SetItemIndex(5) on a three-item box leaves
// nothing chosen.
void ComboBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

std::string ComboBox::Text() const { return ToStdString(currentText()); }

void ComboBox::SetText(const std::string& text) {
    if (isEditable()) {
        setEditText(ToQString(text));
    } else {
        // On a fixed list, a text that is not an item finds -1, which clears the choice.
        SetItemIndex(findText(ToQString(text)));
    }
}

void ComboBox::SetEditable(bool editable) {
    if (editable == isEditable()) return;
    setEditable(editable);
    if (!editable) return;
    // NoInsert keeps Enter from adding the typed text to the list of items.
    setInsertPolicy(QComboBox::NoInsert);
    // textEdited fires only for the user's typing, not for setEditText, so SetText runs no
    // handler.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (OnChange) OnChange();
    });
}

void ComboBox::showPopup() {
    choiceBefore_ = currentIndex();
    Control<QComboBox>::showPopup();
}

void ComboBox::showEvent(QShowEvent* event) {
    // The edit is named each time the box is shown, since a buddy label may have been set after
    // the box was built.
    if (isEditable()) NameComboEdit(*this);
    Control<QComboBox>::showEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    choiceBefore_ = currentIndex();
    Control<QComboBox>::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    choiceBefore_ = currentIndex();
    Control<QComboBox>::wheelEvent(event);
}

void ComboBox::UserChose() {
    if (OnClick) OnClick();
    if (OnChange) OnChange();
}

}  // namespace ui
