#include "tools/SearchItemWindow.h"

#include "context/VexContext.h"

namespace vex {

TTFormSearch::TTFormSearch(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Search Item");
    SetClientSize(408, 156);
}

}  // namespace vex
