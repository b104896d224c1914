#include "isp/WriterFileChooserWindow.h"

#include "context/VexContext.h"

namespace vex {

TForm_LD::TForm_LD(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Form_LD");
    SetClientSize(584, 213);
}

}  // namespace vex
