#include "tools/OdPage.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <string>

#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

namespace {
constexpr int kOdGridSize = 34;  // header row and column, 33 x 33 levels
constexpr int kOdHeaderCount = 33;
constexpr int kOdFontPixelSize = 13;
constexpr int kOdColWidth = 24;
}  // namespace

OdPage::OdPage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    ODGrid = new ui::StringGrid(&sheet);
    ODGrid->SetColCount(kOdGridSize);
    ODGrid->SetRowCount(kOdGridSize);
    // Columns at least as wide as a level ("255") needs in the grid's font
    // with the header's margins.
    QFont levelFont = ODGrid->font();
    levelFont.setPixelSize(kOdFontPixelSize);
    const int headerMargin = ODGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, ODGrid);
    const int levelWidth = QFontMetrics(levelFont).horizontalAdvance("255") + 2 * headerMargin + 2;
    ODGrid->SetDefaultColWidth(std::max(kOdColWidth, levelWidth));
    ODGrid->SetDefaultRowHeight(18);
    ODGrid->SetBounds(8, 8, 760, 600);
    InputCorrect = ui::NewCheckBox(&sheet, "Input Correct", 780, 8, 130);
    InputCorrect->OnClick = [this] { InputCorrectClick(); };

    ClearODMarks();
    ResetODUndo();
    InputCorrect->SetChecked(true);  // its click handler sets the input correction
}

void OdPage::InputCorrectClick() { InputCorrection = InputCorrect->Checked() ? 1 : 0; }

void OdPage::WriteGridHeaders() {
    for (int i = 1; i <= kOdHeaderCount; ++i) {
        const std::string level = i == kOdHeaderCount ? "255" : std::to_string(8 * (i - 1));
        ODGrid->SetCells(i, 0, level);
        ODGrid->SetCells(0, i, level);
    }
    QFont font = ODGrid->font();
    font.setPixelSize(kOdFontPixelSize);
    ODGrid->setFont(font);
}

void OdPage::ClearODMarks() {}

void OdPage::ResetODUndo() {}

void OdPage::LoadODColors() {}

}  // namespace vex
