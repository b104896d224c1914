#include "ui/RadioButton.h"

#include "ui/Text.h"

namespace ui {

RadioButton::RadioButton(QWidget* parent) : Control<QRadioButton>(parent) {
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && OnClick) OnClick();
    });
}

std::string RadioButton::Caption() const { return ToStdString(text()); }

void RadioButton::SetCaption(const std::string& caption) {
    setText(ToQString(caption));
    CaptionChanged(WithoutMnemonic(text()));
}

void RadioButton::SetChecked(bool checked) {
    if (checked || !isChecked()) {
        setChecked(checked);
        return;
    }
    // Qt keeps the selected button of a group selected; let go of the group
    // for the moment.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

}  // namespace ui
