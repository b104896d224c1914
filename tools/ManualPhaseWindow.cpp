#include "tools/ManualPhaseWindow.h"

#include "context/VexContext.h"

namespace vex {

TTestForm::TTestForm(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("TestForm");
    SetClientSize(420, 320);
}

}  // namespace vex
