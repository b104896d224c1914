#include "edid/EdidFileErrorWindow.h"

#include "context/VexContext.h"

namespace vex {

TForm2::TForm2(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Error");
    SetClientSize(320, 140);
}

}  // namespace vex
