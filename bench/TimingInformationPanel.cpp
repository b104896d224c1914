#include "bench/TimingInformationPanel.h"

#include "bench/ControlRegisterPage.h"
#include "context/VexContext.h"

namespace vex {

TimingInformationPanel::TimingInformationPanel(VexContext& app, ControlRegisterPage& page, ui::TabSheet& /*sheet*/)
    : app_(app), page_(page) {}

void TimingInformationPanel::ShowTimingInfo() {}

void TimingInformationPanel::Clear() {}

}  // namespace vex
