/*
 * Implements the widget-free overdrive table logic: reading and writing its hex and decimal files,
 * naming and range-checking cells, colour bands, and the pure rules the OD tab's edits call.
 * Values sit in a row-major array indexed by OdAt, and a value number `at` maps back to row at /
 * kOdSize + 1 and column at % kOdSize + 1. The parsers fill the array in file order, stop after
 * kOdCells values and leave the rest unchanged. No state is kept between calls.
 */
#include "tools/OdTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "link/HexText.h"
#include "platform/AtomicFile.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

// The level header shared by both exports; it holds no "0x" and no comma, so neither parser takes
// a value from it.
constexpr const char* kLevelLine =
    "//(000) (008) (016) (024) (032) (040) (048) (056) (064) (072) (080) (088) (096) (104) (112) (120) (128) "
    "(136) (144) (152) (160) (168) (176) (184) (192) (200) (208) (216) (224) (232) (240) (248) (255)\n";

std::string RuleLine(int equals) { return "//" + std::string(static_cast<size_t>(equals), '=') + "\n"; }

// A value's low 8 bits read as a signed byte.
int SignedLowByte(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); }

std::string RowEnd(int row) {
    char text[16];
    // Row 33 gives "// ( 255 )".
    std::snprintf(text, sizeof text, "// ( %03d )\n", OdLevel(row));
    return text;
}

bool ReadFile(const std::filesystem::path& path, std::string& text, std::string* error) {
    return platform::ReadWholeFile(path, text, error, kMaxOdFileBytes);
}

}  // namespace

std::string OdCellPlace(int at) {
    // Value number 35 (row 2, column 3) reads "Previous 8, Current 16".
    return "Previous " + std::to_string(OdLevel(at / kOdSize + 1)) + ", Current " +
           std::to_string(OdLevel(at % kOdSize + 1));
}

std::optional<std::string> OdOutOfRange(const OdValues& values, const std::vector<int>& indices) {
    for (int at : indices) {
        const int32_t v = values[static_cast<size_t>(at)];
        // Only the first out-of-range value, in the order of indices, is reported.
        if (v >= -128 && v <= 127) continue;
        return "The value " + std::to_string(v) + " at " + OdCellPlace(at) +
               " is not between -128 and 127; nothing was written";
    }
    return std::nullopt;
}

int32_t OdLeadingNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capping at 2^32 keeps long digit runs from overflowing; the final clamp then gives
        // INT32_MAX, or INT32_MIN for "-99999999999".
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{1} << 32);
    }
    if (negative) value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool OdIsNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // A lone sign leaves nothing, so it is not a number.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void OdParseHexText(std::string_view text, OdValues& values) {
    int stored = 0;
    for (size_t at = 0; at + 1 < text.size() && stored < kOdCells; ++at) {
        // Only "0x" or "0X" starts a value; all other text is skipped.
        if (text[at] != '0' || (text[at + 1] != 'x' && text[at + 1] != 'X')) continue;
        // A "0x" without two characters after it ends the parse.
        if (at + 3 >= text.size()) break;
        // The byte is cast to int8_t, so bytes from 0x80 upward become negative values.
        values[static_cast<size_t>(stored++)] = static_cast<int8_t>(HexPairToByte(text[at + 2], text[at + 3]));
        at += 3;
    }
}

void OdParseDecText(std::string_view text, OdValues& values) {
    // At each comma the number is read from the four characters before it; the export writes
    // "-128" or "   5" there, and the spaces are dropped before reading.
    std::string before(4, ' ');  // the four characters before the current one
    int stored = 0;
    for (char c : text) {
        if (stored == kOdCells) break;
        if (c == ',') {
            std::string field;
            for (char b : before) {
                if (b != ' ') field += b;
            }
            // Only the low byte is kept, signed, so 200 would store -56.
            values[static_cast<size_t>(stored++)] = SignedLowByte(OdLeadingNumber(field));
        }
        before.erase(0, 1);
        before += c;
    }
}

bool OdReadHexFile(const std::filesystem::path& path, OdValues& values, std::string* error) {
    std::string text;
    if (!ReadFile(path, text, error)) return false;
    OdParseHexText(text, values);
    return true;
}

bool OdReadDecFile(const std::filesystem::path& path, OdValues& values, std::string* error) {
    std::string text;
    if (!ReadFile(path, text, error)) return false;
    OdParseDecText(text, values);
    return true;
}

OdFileKind OdFileKindOf(std::string_view path) {
    if (path.size() < 3) return OdFileKind::None;
    std::string end(path.substr(path.size() - 3));
    // ASCII lowercasing, so "TABLE.TXT" counts as hex.
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (end == "txt") return OdFileKind::Hex;
    if (end == "dec") return OdFileKind::Dec;
    return OdFileKind::None;
}

std::string OdHexFileText(const OdValues& values) {
    std::string text = std::string(54, '=') + "\n";
    text += "//============== RTC_Table (256 Gray Level)  ==================\n";
    text += RuleLine(61);
    text += kLevelLine;
    text += RuleLine(197);
    for (int row = 1; row <= kOdSize; ++row) {
        text += " ";
        for (int column = 1; column <= kOdSize; ++column) {
            // Masking to 8 bits writes -10 as "0xf6".
            text += " 0x" + platform::HexText(static_cast<unsigned>(values[size_t(OdAt(row, column))]) & 0xFF, 2,
                                              platform::HexCase::Lower) + ",";
        }
        text += RowEnd(row);
    }
    return text;
}

std::string OdDecFileText(const OdValues& values) {
    std::string text = kLevelLine;
    text += RuleLine(197);
    for (int row = 1; row <= kOdSize; ++row) {
        text += " ";
        for (int column = 1; column <= kOdSize; ++column) {
            char cell[8];
            // Width 4 with the space flag prints -128 as "-128" and 5 as "   5".
            std::snprintf(cell, sizeof cell, " % 4d,", SignedLowByte(values[size_t(OdAt(row, column))]));
            text += cell;
        }
        text += RowEnd(row);
    }
    return text;
}

void OdComputeBands(const OdValues& values, OdBands& bands) {
    int64_t least = 255;
    int64_t most = 0;
    for (int32_t v : values) {
        const int64_t magnitude = v < 0 ? -int64_t{v} : int64_t{v};
        least = std::min(least, magnitude);
        most = std::max(most, magnitude);
    }
    // Integer division: when most - least is under 6, step is 0, so the first five bands are empty
    // (0,0] and the last covers (0, most].
    const auto step = static_cast<int32_t>((most - least) / kOdBandCount);
    for (int k = 0; k < kOdBandCount; ++k) {
        // Lower limits start at 0, not at least; least only sets the width. With least 0 and most
        // 60 the bands are (0,10], (10,20], ..., (50,60].
        bands.lower[size_t(k)] = k * step;
        bands.upper[size_t(k)] = k + 1 < kOdBandCount ? (k + 1) * step : static_cast<int32_t>(most);
    }
}

uint32_t OdCellFill(const OdBands& bands, int32_t v, bool diagonal) {
    uint32_t fill = diagonal ? kOdDiagonalFill : kOdBaseFill;
    const int64_t magnitude = v < 0 ? -int64_t{v} : int64_t{v};
    for (int k = 0; k < kOdBandCount; ++k) {
        // Lower limits are exclusive, so a value of 0 keeps the base or diagonal fill.
        if (bands.lower[size_t(k)] < magnitude && magnitude <= bands.upper[size_t(k)]) fill = bands.colors[size_t(k)];
    }
    return fill;
}

int32_t OdCommittedValue(int row, int column, int32_t typed, bool inputCorrect) {
    if (!inputCorrect) return typed;
    if (row == column) return 0;
    // Above the diagonal (row < column) a value must not be positive and below it must not be
    // negative; 0 is kept on either side.
    const bool wrongSign = row < column ? typed > 0 : typed < 0;
    return wrongSign ? -typed : typed;
}

// The product is taken in 64 bits so it cannot overflow before the division.
int32_t OdScaled(int32_t v, int32_t ratio) { return static_cast<int32_t>(int64_t{v} * ratio / 100); }

std::optional<std::string> OdRatioRefusal(std::string_view text) {
    if (text.empty()) return "You should enter one Integer number first";
    const int32_t ratio = OdLeadingNumber(text);
    // Only the leading number counts, so "150%" passes as 150.
    if (ratio < 10 || ratio > 10000) return "You should enter the ratio number between 10 ~ 10000";
    return std::nullopt;
}

std::optional<std::string> OdApplyStep(OdValues& values, const std::array<int32_t, kOdCells>& marks, int32_t step,
                                       std::vector<int>* changed) {
    for (int column = 1; column <= kOdSize; ++column) {
        for (int row = 1; row <= kOdSize; ++row) {
            const auto at = static_cast<size_t>(OdAt(row, column));
            if (marks[at] != 1) continue;
            const int64_t result = int64_t{values[at]} + step;
            // Diagonal cells take any result; the first refused cell ends the loop.
            if (row < column && result > 0) return "Some data > 0,can't be adjusted";
            if (row > column && result < 0) return "Some data < 0,can't be adjusted";
            values[at] = static_cast<int32_t>(result);
            if (changed) changed->push_back(static_cast<int>(at));
        }
    }
    return std::nullopt;
}

std::optional<int32_t> OdPreviousArrow(int32_t previous, int32_t current, bool up) {
    const int64_t result = int64_t{previous} + (up ? 8 : -8);
    // Previous moves by 8 and may not pass Current or reach 256: 240 goes up to 248 when Current
    // is 248, but 248 cannot go up.
    if (up ? result < 256 && result <= current : result >= 0) return static_cast<int32_t>(result);
    return std::nullopt;
}

std::optional<int32_t> OdCurrentArrow(int32_t current, int32_t previous, bool up) {
    const int64_t result = int64_t{current} + (up ? 8 : -8);
    // Current may rise to 256 and cannot fall below Previous or 0.
    if (up ? result <= 256 : result >= 0 && result >= previous) return static_cast<int32_t>(result);
    return std::nullopt;
}

std::optional<int32_t> OdAdjustedPArrow(int32_t value, int32_t step, bool up) {
    const int64_t result = int64_t{value} + (up ? int64_t{step} : -int64_t{step});
    if (result <= 0 && result >= std::numeric_limits<int32_t>::min()) return static_cast<int32_t>(result);
    return std::nullopt;
}

std::optional<int32_t> OdAdjustedCArrow(int32_t value, int32_t step, bool up) {
    const int64_t result = int64_t{value} + (up ? int64_t{step} : -int64_t{step});
    if (result >= 0 && result <= std::numeric_limits<int32_t>::max()) return static_cast<int32_t>(result);
    return std::nullopt;
}

OdAdjustCheck OdCheckAdjust(int32_t previous, int32_t current, int32_t adjustedP, int32_t adjustedC) {
    // Counting 255 as 256 maps the last level to row or column 33, since 256 / 8 + 1 = 33.
    if (previous == 255) previous = 256;
    if (current == 255) current = 256;
    if (current < previous) return {std::nullopt, "Previous's data should smaller than Current's data "};
    if (previous % 8 != 0 || current % 8 != 0) return {std::nullopt, "The number of Previous or current should be 8 times"};
    const int row = previous / 8 + 1;
    const int column = current / 8 + 1;
    // A negative level gives row or column 0 or less, and 264 gives 34; both are refused.
    if (row < 1 || row > kOdSize || column < 1 || column > kOdSize) {
        return {std::nullopt, "you have inputed row or col not in 0~255"};
    }
    if (adjustedP > 0) return {std::nullopt, "Adjusted_P should be zero or a minus number"};
    if (adjustedC < 0) return {std::nullopt, "Adjusted_C should be zero or a positive number"};
    return {OdAdjustCell{row, column}, {}};
}

}  // namespace vex
