#include "bench/RegisterGrid.h"

#include <string>

#include "ui/StringGrid.h"
#include "platform/AsciiText.h"

namespace vex {

void WriteRegisterGridHeaders(ui::StringGrid& grid) {
    for (int i = 1; i <= 16; ++i) {
        const std::string digit = platform::HexText(static_cast<uint32_t>(i - 1));
        grid.SetCells(0, i, digit + "x");
        grid.SetCells(i, 0, "x" + digit);
    }
}

}  // namespace vex
