/*
 * Wraps QGroupBox as a Control whose caption is read and set as std::string, and each new caption
 * is also reported through CaptionChanged.
 */
#pragma once
// A captioned frame around other controls.

#include <QGroupBox>
#include <string>

#include "ui/Control.h"
#include "ui/Text.h"

namespace ui {

class GroupBox : public Control<QGroupBox> {
public:
    explicit GroupBox(QWidget* parent = nullptr) : Control<QGroupBox>(parent) {}

    std::string Caption() const { return ToStdString(title()); }
    void SetCaption(const std::string& caption) {
        setTitle(ToQString(caption));
        CaptionChanged(WithoutMnemonic(title()));
    }
};

}  // namespace ui
