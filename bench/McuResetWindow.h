#pragma once
// "MCU Reset": shown modally for about a second while the board MCU resets
// after leaving a direct mode; its timer closes it. It has no close box.

#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Timer.h"

namespace vex {

class TForm3 : public ui::Form {
public:
    TForm3(ui::Dialogs& dialogs, platform::Clock& clock);

    ui::Label* mcureset;
    // Runs from creation, so its first tick closes the still hidden window
    // once and switches itself off.
    ui::Timer Timer_MCURESET;

    void FormClose(ui::CloseAction& action);
    void Timer_MCURESETTimer();
};

}  // namespace vex
