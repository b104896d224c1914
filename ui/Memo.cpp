/*
 * Wraps QPlainTextEdit as a Control whose text is split and joined on LF as lines. Its textChanged
 * signal drives OnChange, so SetLines, SetText and AddLine also run it.
 */
#include "ui/Memo.h"

#include "ui/Text.h"

namespace ui {

Memo::Memo(QWidget* parent) : Control<QPlainTextEdit>(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

std::vector<std::string> Memo::Lines() const {
    const QString text = toPlainText();
    // Without this check, an empty text would split into one empty line. "a\n" still splits into
    // "a" and "".
    if (text.isEmpty()) return {};
    return ToStdStrings(text.split(QChar('\n')));
}

void Memo::SetLines(const std::vector<std::string>& lines) { setPlainText(ToQStringList(lines).join(QChar('\n'))); }

void Memo::AddLine(const std::string& line) {
    // An empty memo takes the line as its whole text, instead of having the line appended to it.
    if (toPlainText().isEmpty()) {
        setPlainText(ToQString(line));
    } else {
        appendPlainText(ToQString(line));
    }
}

std::string Memo::Text() const { return ToStdString(toPlainText()); }

void Memo::SetText(const std::string& text) { setPlainText(ToQString(text)); }

BgrColor Memo::FontColor() const { return ToBgr(palette().color(QPalette::Text)); }

void Memo::SetFontColor(BgrColor color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, ToQColor(color));
    setPalette(colors);
}

}  // namespace ui
