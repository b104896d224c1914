/*
 * Bridges QLineEdit to the kit's Edit. Text passes as std::string, textChanged drives OnChange,
 * and key presses go through the kit's key handlers first.
 */
#include "ui/Edit.h"

#include "ui/Text.h"

namespace ui {

namespace {
constexpr int kQtMaxLength = 32767;
}

Edit::Edit(QWidget* parent) : Control<QLineEdit>(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

std::string Edit::Text() const { return ToStdString(text()); }

void Edit::SetText(const std::string& text) { setText(ToQString(text)); }

// QLineEdit's default limit, 32767, reads as 0 (no limit). SetMaxLength maps 0, negatives and
// larger values back to it, so 40000 reads 0.
int Edit::MaxLength() const { return maxLength() == kQtMaxLength ? 0 : maxLength(); }

void Edit::SetMaxLength(int maxLength) {
    setMaxLength(maxLength <= 0 || maxLength > kQtMaxLength ? kQtMaxLength : maxLength);
}

void Edit::keyPressEvent(QKeyEvent* event) {
    DispatchKeyPress(*event, OnKeyDown, OnKeyPress, [this](QKeyEvent& key) { QLineEdit::keyPressEvent(&key); });
}

}  // namespace ui
