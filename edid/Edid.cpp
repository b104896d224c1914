/*
 * Constructs the window captioned "EDID" with a 720 by 560 client area.
 */
#include "edid/Edid.h"

#include "link/VexBench.h"

namespace vex {

TfEDID::TfEDID(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("EDID");
    SetClientSize(720, 560);
}

}  // namespace vex
