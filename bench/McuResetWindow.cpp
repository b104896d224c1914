/*
 * Builds the "MCU Reset" window: a red "Waiting For MCU Reset" label and a one-second timer whose
 * tick closes the window, while closing switches that timer off.
 */
#include "bench/McuResetWindow.h"

#include "ui/Colors.h"
#include "ui/ControlBuilders.h"

namespace vex {

TForm3::TForm3(ui::Dialogs& dialogs, platform::Clock& clock) : ui::Form(dialogs), Timer_MCURESET(1000, true, &clock) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    SetCaption("MCU Reset");
    SetClientSize(291, 151);
    mcureset = ui::NewLabel(this, "Waiting For MCU Reset", 40, 56);
    mcureset->SetFontColor(ui::color::Red);
    mcureset->resize(mcureset->width(), 30);
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    // The timer starts enabled on the given clock, so its first tick, 1000 ms on, closes the
    // window.
    Timer_MCURESET.OnTimer = [this] { Timer_MCURESETTimer(); };
}

void TForm3::FormClose(ui::CloseAction& /*action*/) { Timer_MCURESET.SetEnabled(false); }

void TForm3::Timer_MCURESETTimer() { Close(); }

}  // namespace vex
