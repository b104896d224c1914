#include "tools/DccPage.h"

#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

DccPage::DccPage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    Grid_6605H_Page0 = ui::NewRegisterGrid(&sheet, 8, 8);
}

void DccPage::WriteGridHeaders() {
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", "A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 16; ++i) {
        Grid_6605H_Page0->SetCells(i + 1, 0, digits[i]);
        Grid_6605H_Page0->SetCells(0, i + 1, digits[i]);
    }
}

}  // namespace vex
