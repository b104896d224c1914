#pragma once
// A 17 x 17 register grid: the header cells ("0x" to "Fx" down the first
// column, "x0" to "xF" along the first row) and a 256-byte page image shown
// in its cells, row by row as a read brings them or whole.

#include <array>
#include <cstdint>

namespace ui {
class StringGrid;
}

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid);
void ShowImageRow(ui::StringGrid& grid, const std::array<uint8_t, 256>& image, int row);
void ShowImage(ui::StringGrid& grid, const std::array<uint8_t, 256>& image);

}  // namespace vex
