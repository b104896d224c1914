#include "tools/HdcpPage.h"

#include "context/VexContext.h"

namespace vex {

HdcpPage::HdcpPage(VexContext& app, ui::TabSheet& /*sheet*/) : app_(app) {}

}  // namespace vex
