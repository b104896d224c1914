#include "tools/GammaPage.h"

#include <string>

#include "context/SettingNames.h"
#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

GammaPage::GammaPage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    GTTypeCombox = ui::NewComboBox(&sheet, {"NewGammaTable", "OldGammaTable"}, 8, 8, 140);
    GTTypeCombox->SetItemIndex(1);
    GT_Grid = new ui::StringGrid(&sheet);
    GT_Grid->SetColCount(4);
    GT_Grid->SetRowCount(kLevels + 1);
    GT_Grid->SetDefaultColWidth(48);
    GT_Grid->SetDefaultRowHeight(18);
    GT_Grid->SetBounds(8, 40, 4 * 49 + 24, 480);

    for (int level = 0; level < kLevels; ++level) GT_Grid->SetCells(0, level + 1, std::to_string(level));
    GT_Grid->SetCells(1, 0, "R");
    GT_Grid->SetCells(2, 0, "G");
    GT_Grid->SetCells(3, 0, "B");
    Btn_GTSave = ui::NewButton(&sheet, "Save", GT_Grid->x() + GT_Grid->width() + 16, GT_Grid->y(), 75);
    LoadGammaType();
}

void GammaPage::LoadGammaType() {
    uint32_t gammaType = 0;
    app_.settings.LoadParam(&gammaType, setting::kGammaType);
    GTTypeCombox->SetItemIndex(static_cast<int32_t>(gammaType));
}

}  // namespace vex
