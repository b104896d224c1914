#pragma once
// A multi-line text box kept as lines. OnChange runs on every change of the
// text, by the user or the code.

#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace ui {

class Memo : public Control<QPlainTextEdit> {
public:
    explicit Memo(QWidget* parent = nullptr);

    // An empty memo has no lines.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
    void Clear() { clear(); }

    // The lines joined by LF.
    std::string Text() const;
    void SetText(const std::string& text);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    BgrColor FontColor() const;
    void SetFontColor(BgrColor color);
    void SetWordWrap(bool wrap) { setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

    Handler OnChange;
};

}  // namespace ui
