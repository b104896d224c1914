#pragma once
// "Err message": reports one line of text, the program's HintMessage,
// until the user closes it. Shown modally by VexBench::ShowHint.

#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/Label.h"

class QEvent;

namespace vex {

class VexBench;

class THintForm1 : public ui::Form {
public:
    explicit THintForm1(VexBench& app);

    ui::Label* Label1;
    ui::Button* Button1;

    // Each time the window is shown or activated: the label takes the
    // current HintMessage.
    void FormActivate();
    // "Close": closes the window, which ends a modal showing.
    void Button1Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    VexBench& app_;
};

}  // namespace vex
