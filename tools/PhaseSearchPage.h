#pragma once
// The "Phase Search" tab: the search of the SDRAM interface's phase settings.
// This is its frame: its work comes with its later work.

#include "ui/PageControl.h"
#include "ui/ScrollBar.h"

namespace vex {

class VexContext;

class PhaseSearchPage {
public:
    PhaseSearchPage(VexContext& app, ui::TabSheet& sheet);

    // A scroll bar that stays hidden and disabled; its scroll does nothing.
    ui::ScrollBar* slPhase;
    void slPhaseScroll();

private:
    VexContext& app_;
};

}  // namespace vex
