/*
 * Sets up the message window's frame with an "Error" caption and a 320 by 140 client area.
 */
#include "edid/Form2.h"

#include "link/VexBench.h"

namespace vex {

TForm2::TForm2(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Error");
    SetClientSize(320, 140);
}

}  // namespace vex
