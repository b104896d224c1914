#pragma once
// The "DCC" tab: the scaler's DCC register page in a 17 x 17 grid.
// This is its frame: its work comes with its later work.

#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class VexContext;

class DccPage {
public:
    DccPage(VexContext& app, ui::TabSheet& sheet);

    ui::StringGrid* Grid_6605H_Page0;

    // "0" .. "F" along the header row and down the header column.
    void WriteGridHeaders();

private:
    VexContext& app_;
};

}  // namespace vex
