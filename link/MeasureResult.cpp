/*
 * A fixed-size window captioned Measure Result, built on the application's dialog services.
 */
#include "link/MeasureResult.h"

#include "link/VexBench.h"

namespace vex {

TMeasureResult::TMeasureResult(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Measure Result");
    SetClientSize(320, 240);
}

}  // namespace vex
