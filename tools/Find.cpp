/*
 * Sets the "Search Item" window's caption and size and keeps the application.
 */
#include "tools/Find.h"

#include "link/VexBench.h"

namespace vex {

TTFormSearch::TTFormSearch(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Search Item");
    SetClientSize(408, 156);
}

}  // namespace vex
