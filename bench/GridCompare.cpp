#include "bench/GridCompare.h"

#include "bench/ControlRegisterPage.h"
#include "context/VexContext.h"

namespace vex {

GridCompare::GridCompare(VexContext& app, ControlRegisterPage& page, ui::TabSheet& /*sheet*/) : app_(app), page_(page) {}

void GridCompare::ReComp() {}

}  // namespace vex
