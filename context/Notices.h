#pragma once
// What the windows tell the user beyond their own controls: the program's
// dialogs (message boxes, file dialogs, modal runs) and the one-line "Err
// message" window, which the program object shows.

#include <string>

namespace ui {
class Dialogs;
class Form;
}  // namespace ui

namespace vex {

class Notices {
public:
    explicit Notices(ui::Dialogs& dialogs) : dialogs(dialogs) {}
    virtual ~Notices() = default;
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    ui::Dialogs& dialogs;

    // Reports a problem in one line in the modal "Err message" window.
    virtual void ShowHint(const std::string& message) = 0;

    // The owner of the register-help windows, which gets the focus back
    // after a help call: the connection window from its first showing.
    ui::Form* HelpOwnerWindow = nullptr;
};

}  // namespace vex
