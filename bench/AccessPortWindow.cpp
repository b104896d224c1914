#include "bench/AccessPortWindow.h"

#include "context/VexContext.h"

namespace vex {

TForm_AccressPort::TForm_AccressPort(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Form_AccressPort");
    SetClientSize(580, 200);
}

}  // namespace vex
