#include "bench/LoadCompareFilesWindow.h"

#include "context/VexContext.h"

namespace vex {

TLoadCompareFiles::TLoadCompareFiles(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("load Compare Files");
    SetClientSize(557, 120);
}

}  // namespace vex
