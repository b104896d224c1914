/*
 * Builds the empty Form_LD frame with a 584 by 213 client area.
 */
#include "isp/Fld.h"

#include "link/VexBench.h"

namespace vex {

TForm_LD::TForm_LD(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Form_LD");
    SetClientSize(584, 213);
}

}  // namespace vex
