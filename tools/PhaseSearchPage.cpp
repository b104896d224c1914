#include "tools/PhaseSearchPage.h"

#include "context/VexContext.h"

namespace vex {

PhaseSearchPage::PhaseSearchPage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    slPhase = new ui::ScrollBar(&sheet);
    slPhase->SetMax(63);
    slPhase->SetBounds(8, 8, 300, 17);
    slPhase->SetVisible(false);
    slPhase->SetEnabled(false);
    slPhase->OnScroll = [this](int) { slPhaseScroll(); };
}

void PhaseSearchPage::slPhaseScroll() {}

}  // namespace vex
