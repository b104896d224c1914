#include "bench/RegisterGrid.h"

#include <string>

#include "ui/StringGrid.h"

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (int i = 1; i <= 16; ++i) {
        const char digit = kHexDigits[i - 1];
        grid.SetCells(0, i, std::string{digit, 'x'});
        grid.SetCells(i, 0, std::string{'x', digit});
    }
}

}  // namespace vex
