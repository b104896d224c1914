/*
 * Builds the empty 320 by 240 "Measure Result" window on the program's dialog services.
 */
#include "app/MeasureResultWindow.h"

#include "app/VexBench.h"

namespace vex {

TMeasureResult::TMeasureResult(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Measure Result");
    SetClientSize(320, 240);
}

}  // namespace vex
