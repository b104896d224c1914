#include "bench/ReadingMessageWindow.h"

#include "context/VexContext.h"

namespace vex {

TWaittingMessageBox::TWaittingMessageBox(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("WaittingMessage");
    SetClientSize(151, 1);
}

}  // namespace vex
