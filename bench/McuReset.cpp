/*
 * Sets up the "MCU Reset" window, titled, with min and max buttons, 291 by 151, holding the bench
 * application.
 */
#include "bench/McuReset.h"

#include "link/VexBench.h"

namespace vex {

TForm3::TForm3(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    SetCaption("MCU Reset");
    SetClientSize(291, 151);
}

}  // namespace vex
