#include "edid/EdidWindow.h"

#include "context/VexContext.h"

namespace vex {

TfEDID::TfEDID(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("EDID");
    SetClientSize(720, 560);
}

}  // namespace vex
