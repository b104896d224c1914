#pragma once
// A check box whose OnClick runs whenever its state changes, whether the user
// clicked it or the code set Checked.

#include <QCheckBox>
#include <string>

#include "ui/Control.h"

namespace ui {

class CheckBox : public Control<QCheckBox> {
public:
    explicit CheckBox(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    Handler OnClick;
};

}  // namespace ui
