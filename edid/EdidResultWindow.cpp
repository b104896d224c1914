#include "edid/EdidResultWindow.h"

#include "context/VexContext.h"

namespace vex {

TForm1::TForm1(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Error");
    SetClientSize(320, 140);
}

}  // namespace vex
