/*
 * Constructs the empty "Compare" form on the app's dialogs and keeps a reference to the app.
 */
#include "bench/Compareall.h"

#include "link/VexBench.h"

namespace vex {

TCompareAllForm::TCompareAllForm(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Compare");
    SetClientSize(213, 623);
}

}  // namespace vex
