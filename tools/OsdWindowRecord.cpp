/*
 * Packs an OSD window's fields into the four three-byte entries of its record, lists the port
 * writes that send the record, and formats it as text. Positions are clamped to 11 bits before
 * packing. Byte 0 of entry 3 is never sent and is always shown as 00.
 */
#include "tools/OsdWindowRecord.h"

#include <algorithm>

#include "link/HexText.h"

namespace vex {

namespace {

constexpr int kMaxPosition = 2047;
constexpr int kEntries = 4;

uint8_t Byte(int value) { return static_cast<uint8_t>(value & 0xFF); }

// Bytes 0 and 1 of a position entry; byte 2 is the column's high bits.
std::array<uint8_t, 3> PositionEntry(int row, int col) {
    // Row 100, column 200 gives (36 << 2) = 0x90, then 1 + (0 << 5) = 0x01, then 200 >> 3 = 0x19.
    return {Byte((row & 0x3F) << 2), Byte(((row >> 6) & 0x1F) + ((col & 7) << 5)), Byte((col >> 3) & 0xFF)};
}

}  // namespace

int ClampOsdPosition(int position) { return std::clamp(position, 0, kMaxPosition); }

OsdRecord BuildOsdRecord(const OsdWindowFields& f) {
    const int rowStart = ClampOsdPosition(f.rowStart), rowEnd = ClampOsdPosition(f.rowEnd);
    const int colStart = ClampOsdPosition(f.colStart), colEnd = ClampOsdPosition(f.colEnd);
    // Bit 7 holds the R direction, bit 6 G and bit 5 B, bits 4 and 3 the level, and bits 2 to 0
    // the enables. A field wider than its bits carries into the next one.
    const int gradient = f.rDirection * 128 + f.gDirection * 64 + f.bDirection * 32 + f.gradLevel * 8 + f.rEnable * 4 +
                         f.gEnable * 2 + f.bEnable;
    const int control = f.gradFunction * 64 + f.gradDirection * 32 + f.shadowFunction * 16 + f.windowType * 2 +
                        f.windowEnable;
    OsdRecord record{};
    record[0] = {Byte((f.width << 3) + f.height), Byte((f.shadowColor << 4) + f.borderColor), Byte(gradient)};
    record[1] = PositionEntry(rowStart, colStart);
    record[2] = PositionEntry(rowEnd, colEnd);
    record[3] = {0, Byte((f.gLevel << 4) + f.windowColor), Byte(control)};
    return record;
}

std::vector<OsdWrite> OsdRecordWrites(int window, const OsdRecord& record) {
    std::vector<OsdWrite> writes;
    for (int n = 0; n < kEntries; ++n) {
        // Window 2, entry 1 gives low byte 9; byte b gives high byte 0x01, 0x41 or 0x81.
        const uint8_t low = Byte(4 * window + n);
        // Entry 3 starts at byte 1, so the four entries give 3 + 3 + 3 + 2 = 11 writes.
        for (int b = n == 3 ? 1 : 0; b < 3; ++b) {
            writes.push_back({Byte(0x01 + 0x40 * b), low, record[static_cast<size_t>(n)][static_cast<size_t>(b)]});
        }
    }
    return writes;
}

std::string OsdRecordText(const OsdRecord& record) {
    // Bytes are joined as "0x" pairs with single spaces between them.
    std::string text = "Factor: 0x";
    bool first = true;
    for (int n = 0; n < kEntries; ++n) {
        for (int b = 0; b < 3; ++b) {
            if (!first) text += " 0x";
            // Byte 0 of entry 3 is never written: it shows as 00.
            text += n == 3 && b == 0 ? std::string("00") : ByteToHexPair(record[size_t(n)][size_t(b)]);
            first = false;
        }
    }
    return text;
}

}  // namespace vex
