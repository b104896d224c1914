#pragma once
// A one-line edit. OnChange runs whenever the text changes, typed by the user
// or set by the code (not when the code sets the same text again). The
// key-down and key-press handlers see each key before the edit does, and may
// swallow it or type another character instead.

#include <QLineEdit>
#include <string>

#include "ui/Control.h"
#include "ui/Keys.h"

namespace ui {

class Edit : public Control<QLineEdit> {
public:
    explicit Edit(QWidget* parent = nullptr);

    std::string Text() const;
    void SetText(const std::string& text);

    // The most characters the user can enter; 0 for no limit. Unlike on
    // Windows, a longer text set by the code is cut to the limit as well.
    int MaxLength() const;
    void SetMaxLength(int maxLength);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

    Handler OnChange;
    KeyDownHandler OnKeyDown;
    KeyPressHandler OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
