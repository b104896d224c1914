#include "bench/CompareAllWindow.h"

#include "context/VexContext.h"

namespace vex {

TCompareAllForm::TCompareAllForm(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Compare");
    SetClientSize(213, 623);
}

}  // namespace vex
