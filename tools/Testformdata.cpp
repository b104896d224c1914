/*
 * Gives the manual phase window its caption and client size; it adds no controls.
 */
#include "tools/Testformdata.h"

#include "link/VexBench.h"

namespace vex {

TTestForm::TTestForm(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("TestForm");
    SetClientSize(420, 320);
}

}  // namespace vex
