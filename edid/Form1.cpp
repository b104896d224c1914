/*
 * Sets up the result window's frame with an "Error" caption and a 320 by 140 client area.
 */
#include "edid/Form1.h"

#include "link/VexBench.h"

namespace vex {

TForm1::TForm1(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Error");
    SetClientSize(320, 140);
}

}  // namespace vex
