#include "bench/TimingControlPage.h"

#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

TimingControlPage::TimingControlPage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    std::array<ui::Edit*, kTconEditCount> edits{};
    for (int k = 0; k < kTconEditCount; ++k) edits[static_cast<size_t>(k)] = ui::NewHexEdit(&sheet, 8 + k * 40, 12);
    edCR00 = edits[0];
    edCR01 = edits[1];
    edCR02 = edits[2];
    edCR03 = edits[3];
    edCR04 = edits[4];
    edCR05 = edits[5];
}

ui::Edit* TimingControlPage::edCR(int k) const {
    const std::array<ui::Edit*, kTconEditCount> edits{edCR00, edCR01, edCR02, edCR03, edCR04, edCR05};
    if (k < 0 || k >= kTconEditCount) return nullptr;
    return edits[static_cast<size_t>(k)];
}

}  // namespace vex
