#pragma once
// The DDC edit file (".dat"), shared by ddcprobe and blockmule: 8 lines of
// 16 items, item j of line r being byte 16r + j of the base block as two
// upper-case hex digits and a blank, each line ended by CR LF (48 characters
// and the line break).
//
// The reader keeps the probe's lenient rules and reports every place where
// the text leaves the layout, so that a strict caller can refuse the file:
// - lines end at CR LF, LF or CR; a line also ends at a comma, the rest
//   counting as the next line; leading blanks of a line are dropped;
// - item j is characters 3j + 1 and 3j + 2 of its line (counted from 1),
//   trimmed, read as far as they are hex digits (no digit gives 0);
// - blank lines at the end close the file; lines after the eighth are read
//   again into bytes 0 on.
// The same item layout also comes in other line shapes (DdcEditShape): 16
// lines of 8 items, or lines with blank lines between them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace edid {

constexpr int kDdcEditLines = 8;
constexpr int kDdcEditItemsPerLine = 16;
constexpr int kDdcEditBytes = kDdcEditLines * kDdcEditItemsPerLine;

// One item: "0A ".
std::string DdcEditItem(uint8_t value);

// The whole file for a 128-byte block.
std::string DdcEditFileText(std::span<const uint8_t, kDdcEditBytes> block);

// A place the reader could not read as the layout has it.
struct DdcEditFault {
    int line = 0;  // counted from 1
    std::string what;
};

struct DdcEditReading {
    // What the lenient rules read; bytes no line reached are 0.
    std::array<uint8_t, kDdcEditBytes> bytes{};
    // Empty when the file is exactly the layout (either case of hex digits).
    std::vector<DdcEditFault> faults;
    // "line N: WHAT" of the first fault; empty without one.
    std::string FirstFault() const;
};

// The lines of a file in the item layout: `lines` lines of `itemsPerLine`
// items (128 bytes in all); with blankLinesBetween a blank line anywhere is
// skipped instead of read as a line of missing items.
struct DdcEditShape {
    int lines = kDdcEditLines;
    int itemsPerLine = kDdcEditItemsPerLine;
    bool blankLinesBetween = false;
};

DdcEditReading ReadDdcEditFile(std::string_view text, const DdcEditShape& shape = {});

}  // namespace edid
