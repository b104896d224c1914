#include "bench/RegisterGrid.h"

#include <string>

#include "link/HexText.h"
#include "platform/AsciiText.h"
#include "ui/StringGrid.h"

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid) {
    for (int i = 1; i <= 16; ++i) {
        const std::string digit = platform::HexText(static_cast<uint32_t>(i - 1));
        grid.SetCells(0, i, digit + "x");
        grid.SetCells(i, 0, "x" + digit);
    }
}

void ShowImageRow(ui::StringGrid& grid, const std::array<uint8_t, 256>& image, int row) {
    for (int c = 0; c < 16; ++c) grid.SetCells(c + 1, row + 1, HexByte(image[static_cast<size_t>(row * 16 + c)]));
}

void ShowImage(ui::StringGrid& grid, const std::array<uint8_t, 256>& image) {
    for (int r = 0; r < 16; ++r) ShowImageRow(grid, image, r);
}

}  // namespace vex
