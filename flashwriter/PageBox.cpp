/*
 * Keeps the page text exactly as set, shows it with every CR removed, and lets OnKeyDown see each
 * key before the memo does.
 */
#include "flashwriter/PageBox.h"

#include <QKeyEvent>

namespace flashpen {

void PageBox::SetPageText(const std::string& text) {
    text_ = text;
    std::string shown;
    shown.reserve(text.size());
    for (char c : text)
        if (c != '\r') shown += c;
    SetText(shown);
}

void PageBox::keyPressEvent(QKeyEvent* event) {
    if (ui::RunKeyDown(*event, OnKeyDown)) return;
    ui::Memo::keyPressEvent(event);
}

}  // namespace flashpen
