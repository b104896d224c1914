/*
 * Keys pass through DispatchKeyPress with OnKeyDown and OnKeyPress; its final step drops a
 * printable key that would take the typed text past typingLimit_.
 */
#include "ui/TypingLimitEdit.h"

namespace ui {

bool TypingLimitEdit::WouldPassLimit(const QKeyEvent& key) const {
    if (typingLimit_ == 0) return false;
    const QString typed = key.text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) return false;  // editing keys always pass
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // Typing replaces the selection. With limit 2, text "12" and "1" selected, kept is 1, and
    // typing "3" gives 2, which is allowed.
    const qsizetype kept = text().size() - selectedText().size();
    return kept + typed.size() > typingLimit_;
}

void TypingLimitEdit::keyPressEvent(QKeyEvent* event) {
    DispatchKeyPress(*event, OnKeyDown, OnKeyPress, [this](QKeyEvent& key) {
        if (WouldPassLimit(key)) {
            // Accepting the key swallows it, so it does not travel on to the parent.
            key.accept();
            return;
        }
        QLineEdit::keyPressEvent(&key);
    });
}

}  // namespace ui
