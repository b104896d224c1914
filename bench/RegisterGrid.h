#pragma once
// The header cells of a 17 x 17 register grid: "0x" to "Fx" down the first
// column, "x0" to "xF" along the first row; and a row of a serial reply into
// a register grid and its image.

#include <array>
#include <cstdint>

namespace ui {
class StringGrid;
}

namespace vex {

struct ComReply;

void WriteRegisterGridHeaders(ui::StringGrid& grid);
// The 16 bytes of reply as grid row row + 1 and bytes 16 row .. of image.
void TakeReplyRow(ui::StringGrid& grid, std::array<uint8_t, 256>& image, int row, const ComReply& reply);

}  // namespace vex
