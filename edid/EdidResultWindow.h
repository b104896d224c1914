#pragma once
// "Error": the EDID window's result window for the EEPROM transfers. The
// transfer puts its result ("Write EDID OK!", "Checksum Fail!", ...) into the
// label and shows the window without making it modal, also for success.

#include "ui/Form.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace vex {

class TForm1 : public ui::Form {
public:
    explicit TForm1(ui::Dialogs& dialogs);

    ui::Label* Label1;
    ui::Button* Button1;

    // Puts the text into the label and shows the window.
    void ShowResult(const std::string& text);
    void Button1Click();
};

// The result window's layout, shared with its twin TForm2.
void BuildEdidMessageWindow(ui::Form& form, ui::Label& label, ui::Button& button, const std::string& text);

}  // namespace vex
