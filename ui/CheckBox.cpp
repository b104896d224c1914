/*
 * Connects toggled rather than clicked so that OnClick runs for changes made from code too;
 * setting the state the box already has emits nothing and runs nothing.
 */
#include "ui/CheckBox.h"

#include "ui/Text.h"

namespace ui {

CheckBox::CheckBox(QWidget* parent) : Control<QCheckBox>(parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick) OnClick();
    });
}

std::string CheckBox::Caption() const { return ToStdString(text()); }

void CheckBox::SetCaption(const std::string& caption) {
    setText(ToQString(caption));
    CaptionChanged(WithoutMnemonic(text()));
}

}  // namespace ui
