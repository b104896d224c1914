#pragma once
// A 17 x 17 register grid: the header cells ("0x" to "Fx" down the first
// column, "x0" to "xF" along the first row) and a 256-byte page image shown
// in its cells. A cell with no text shows no value: nothing the board gave
// is known for it.

#include <array>
#include <cstdint>
#include <string>

namespace ui {
class StringGrid;
}

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid);
// The cells of offsets first .. last from image.
void ShowImage(ui::StringGrid& grid, const std::array<uint8_t, 256>& image, int first = 0, int last = 255);
// Empties the cells of offsets first .. last: a read that failed gives them
// no value.
void ShowNoValues(ui::StringGrid& grid, int first = 0, int last = 255);

// A cell's text as its editor opened on it (the grid's OnGetEditText), so
// that an edit whose write did not go through can be put back: the cell
// then shows what it showed before, a value the board gave or nothing.
class TextBeforeEdit {
public:
    void Take(const ui::StringGrid& grid, int col, int row);
    // Puts the text back into cell (col, row) of grid; any other cell than
    // the one the editor opened on last gets no value.
    void PutBack(ui::StringGrid& grid, int col, int row) const;

private:
    const ui::StringGrid* grid_ = nullptr;
    int col_ = 0;
    int row_ = 0;
    std::string text_;
};

}  // namespace vex
