#pragma once
// The "OD" tab: the overdrive table in a 34 x 34 grid.
// This is its frame: its work comes with its later work.

#include <cstdint>

#include "ui/CheckBox.h"
#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class VexContext;

class OdPage {
public:
    OdPage(VexContext& app, ui::TabSheet& sheet);

    ui::StringGrid* ODGrid;
    ui::CheckBox* InputCorrect;
    uint8_t InputCorrection = 1;

    void InputCorrectClick();
    // Levels 0, 8, ..., 248 and 255 along the header row and column.
    void WriteGridHeaders();
    // The selection marks, the undo and redo, and the colour bands come with
    // the OD tab's work; until then there is nothing to clear or load.
    void ClearODMarks();
    void ResetODUndo();
    void LoadODColors();

private:
    VexContext& app_;
};

}  // namespace vex
