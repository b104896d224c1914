/*
 * Gives the compare-file picker only its caption and client size.
 */
#include "bench/Loadfiles.h"

#include "link/VexBench.h"

namespace vex {

TLoadCompareFiles::TLoadCompareFiles(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("load Compare Files");
    SetClientSize(557, 120);
}

}  // namespace vex
