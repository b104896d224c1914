/*
 * Writes page bytes and header labels into a 17 x 17 grid, offset n at column n % 16 + 1 and row n
 * / 16 + 1, and keeps one cell's text for TextBeforeEdit to restore.
 */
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

void ShowImage(ui::StringGrid& grid, const std::array<uint8_t, 256>& image, int first, int last) {
    // Offset 0x3A goes to column 11, row 4; offsets past 255 are never written.
    for (int offset = first; offset <= last && offset < 256; ++offset) {
        grid.SetCells(offset % 16 + 1, offset / 16 + 1, HexByte(image[static_cast<size_t>(offset)]));
    }
}

void ShowNoValues(ui::StringGrid& grid, int first, int last) {
    for (int offset = first; offset <= last && offset < 256; ++offset) grid.SetCells(offset % 16 + 1, offset / 16 + 1, "");
}

void TextBeforeEdit::Take(const ui::StringGrid& grid, int col, int row) {
    grid_ = &grid;
    col_ = col;
    row_ = row;
    text_ = grid.Cells(col, row);
}

void TextBeforeEdit::PutBack(ui::StringGrid& grid, int col, int row) const {
    // The grid's address counts too: the same cell on another grid is emptied.
    const bool same = grid_ == &grid && col_ == col && row_ == row;
    grid.SetCells(col, row, same ? text_ : std::string());
}

}  // namespace vex
