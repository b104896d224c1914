#pragma once
// The header cells of a 17 x 17 register grid: "0x" to "Fx" down the first
// column, "x0" to "xF" along the first row.

namespace ui {
class StringGrid;
}

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid);

}  // namespace vex
