#include "bench/RegisterGrid.h"

#include <string>

#include "link/HexText.h"
#include "link/Rs232Link.h"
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

void TakeReplyRow(ui::StringGrid& grid, std::array<uint8_t, 256>& image, int row, const ComReply& reply) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t value = reply.payload[static_cast<size_t>(i)];
        grid.SetCells(i + 1, row + 1, HexByte(value));
        image[static_cast<size_t>(row * 16 + i)] = value;
    }
}

}  // namespace vex
