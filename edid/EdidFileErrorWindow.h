#pragma once
// "Error": the EDID window's second message window, "Open File  Fail !".
// The program creates it with the others; nothing shows it.

#include "ui/Form.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace vex {

class TForm2 : public ui::Form {
public:
    explicit TForm2(ui::Dialogs& dialogs);

    ui::Label* Label1;
    ui::Button* Button1;

    void Button1Click();
};

}  // namespace vex
