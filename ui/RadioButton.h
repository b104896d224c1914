#pragma once
// A radio button (option button) grouped with the other radio buttons of its
// parent. OnClick runs when it becomes selected, whether the user clicked it
// or the code set Checked (Value) to true; becoming unselected runs nothing.

#include <QRadioButton>
#include <string>

#include "ui/Control.h"

namespace ui {

class RadioButton : public Control<QRadioButton> {
public:
    explicit RadioButton(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool Checked() const { return isChecked(); }
    // Selecting unselects the others of the group; unselecting leaves the
    // group with none selected.
    void SetChecked(bool checked);
    // The option-button names of the same setting.
    bool Value() const { return Checked(); }
    void SetValue(bool value) { SetChecked(value); }

    Handler OnClick;
};

using OptionButton = RadioButton;

}  // namespace ui
