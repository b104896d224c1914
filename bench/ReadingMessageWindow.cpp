#include "bench/ReadingMessageWindow.h"

#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

TWaittingMessageBox::TWaittingMessageBox(VexContext& app)
    : ui::Form(app.services.dialogs), TimerWaittingMessage(kTimerInterval, false, &app.services.clock), app_(app) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("WaittingMessage");
    move(294, 660);
    Label1 = ui::NewLabel(this, "Reading . . .", 8, 2);
    // The designed client height of one pixel cannot show the label: the box
    // grows to hold it.
    SetClientSize(151, Label1->height() + 4);
    TimerWaittingMessage.OnTimer = [this] { TimerWaittingMessageTimer(); };
}

void TWaittingMessageBox::TimerWaittingMessageTimer() {
    TimerWaittingMessage.SetEnabled(false);
    DumpResult = RunDump ? RunDump(*this) : false;
    Close();
}

}  // namespace vex
