#include "bench/ReadingMessageWindow.h"

#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

TWaittingMessageBox::TWaittingMessageBox(VexContext& app)
    : ui::Form(app.services.dialogs), TimerWaittingMessage(kTimerInterval, false, &app.services.clock), app_(app) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("WaittingMessage");
    SetClientSize(151, 1);
    move(294, 660);
    Label1 = ui::NewLabel(this, "Reading . . .", 8, 0);
    TimerWaittingMessage.OnTimer = [this] { TimerWaittingMessageTimer(); };
}

void TWaittingMessageBox::TimerWaittingMessageTimer() {
    TimerWaittingMessage.SetEnabled(false);
    DumpResult = RunDump ? RunDump(*this) : false;
    Close();
}

}  // namespace vex
