#pragma once
// A push button. A user's click, and Click() from the code, run OnClick; a
// button with a modal result also sets it on its form, which ends the form's
// modal run.

#include <QPushButton>
#include <string>

#include "ui/Control.h"

namespace ui {

class Button : public Control<QPushButton> {
public:
    explicit Button(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int modalResult) { modalResult_ = modalResult; }

    // What a click does, also on a disabled button (as a handler calling
    // another control's click does).
    void Click();

    Handler OnClick;

private:
    int modalResult_ = 0;
};

}  // namespace ui
