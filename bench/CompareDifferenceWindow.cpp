#include "bench/CompareDifferenceWindow.h"

#include "context/VexContext.h"

namespace vex {

TCompResult::TCompResult(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Compare Difference");
    SetClientSize(363, 359);
}

}  // namespace vex
