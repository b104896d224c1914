#pragma once
// The "Gamma" tab: the gamma table type and the red, green and blue tables.
// This is its frame: its work comes with its later work.

#include "ui/ComboBox.h"
#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class VexContext;

class GammaPage {
public:
    static constexpr int kLevels = 256;

    GammaPage(VexContext& app, ui::TabSheet& sheet);

    ui::ComboBox* GTTypeCombox;
    ui::StringGrid* GT_Grid;

private:
    // "Gamma Type" as the list's item; a value that cannot be read leaves
    // no type chosen.
    void LoadGammaType();

    VexContext& app_;
};

}  // namespace vex
