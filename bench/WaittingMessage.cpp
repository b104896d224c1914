/*
 * Builds a borderless top-level window on the app's dialog service, with a fixed caption and size.
 */
#include "bench/WaittingMessage.h"

#include "link/VexBench.h"

namespace vex {

TWaittingMessageBox::TWaittingMessageBox(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    // Qt::Window makes it a top-level window even with a parent; FramelessWindowHint drops the
    // border and title bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("WaittingMessage");
    SetClientSize(151, 1);
}

}  // namespace vex
