#include "bench/McuResetWindow.h"

#include "context/VexContext.h"

namespace vex {

TForm3::TForm3(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    SetCaption("MCU Reset");
    SetClientSize(291, 151);
}

}  // namespace vex
