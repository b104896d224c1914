/*
 * Sets the "Compare Difference" window's caption and its 363 by 359 client area.
 */
#include "bench/CompResult.h"

#include "link/VexBench.h"

namespace vex {

TCompResult::TCompResult(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Compare Difference");
    SetClientSize(363, 359);
}

}  // namespace vex
