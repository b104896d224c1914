#pragma once
// The cell record the register grids share (the Control Register grid, the
// IIC Device and DCC grids that share its handlers, and the EDID window's
// grid): an edit or a selection in one grid changes what the next Enter or
// selection in another works on. The program object holds the one record and
// hands it to those windows. All fields are zero when the program starts.
// Enter writes the edited cell's value as the cell shows it then, never a
// copy of the text taken while typing, which a read may have replaced.

#include <cstdint>

namespace vex {

struct GridCell {
    uint8_t row = 0;
    uint8_t column = 0;
};

struct CellRecord {
    GridCell EditCell;
    // The grid whose cell was edited: Enter writes only what was typed in
    // the grid that receives it.
    const void* EditGrid = nullptr;
    GridCell SelectedCell;
    uint8_t LastWrittenValue = 0;
};

}  // namespace vex
