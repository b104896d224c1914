#pragma once
// The overdrive table without widgets: 33 x 33 corrections indexed by the
// previous frame's level (row) and the current frame's level (column), its
// two text files, the colour bands that paint it, and the rules of its
// edits. Rows and columns count from 1 as the grid shows them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/OdWrites.h"

namespace vex {

inline constexpr int kOdBandCount = 6;

// Values in row-major order: cell (row, column) is value OdAt(row, column).
using OdValues = std::array<int32_t, kOdCells>;
constexpr int OdAt(int row, int column) { return (row - 1) * kOdSize + (column - 1); }

// The gray level of index 1 to 33: 0, 8, ..., 248 and 255.
constexpr int OdLevel(int index) { return index == kOdSize ? 255 : 8 * (index - 1); }

// Where value number `at` sits: "Previous 8, Current 16" (its levels).
std::string OdCellPlace(int at);

// The first cell whose value lies outside -128 to 127, if any, as a message
// naming its levels.
std::optional<std::string> OdOutOfRange(const OdValues& values, const std::vector<int>& indices);

// The leading decimal number of a cell or field text: blanks, an optional
// sign and digits; 0 when there is none. Saturates at the 32-bit range.
int32_t OdLeadingNumber(std::string_view text);
// Whether a cell's text is a decimal number whole, as OdLeadingNumber reads
// it: blanks around an optional sign and at least one digit. "5G", "0x5A"
// or "zz" are not: a write would send a number the cell does not show.
bool OdIsNumber(std::string_view text);

// Files. The readers fill at most 1089 values of `values` in file order and
// leave the rest as they are; false when the file cannot be opened or is
// over kMaxOdFileBytes (or no regular file), with `error` (when given)
// "Cannot read PATH: REASON".
// As written a table file is under 8 KB (33 lines of 33 cells); a file over
// 1 MB cannot be one and is refused before it is read.
inline constexpr size_t kMaxOdFileBytes = size_t{1} << 20;
bool OdReadHexFile(const std::filesystem::path& path, OdValues& values, std::string* error = nullptr);
bool OdReadDecFile(const std::filesystem::path& path, OdValues& values, std::string* error = nullptr);
// The same readers on text already read.
void OdParseHexText(std::string_view text, OdValues& values);
void OdParseDecText(std::string_view text, OdValues& values);
// Which reader a file name picks by its last three characters, in any
// letter case: "txt" hex, "dec" decimal, anything else none.
enum class OdFileKind { None, Hex, Dec };
OdFileKind OdFileKindOf(std::string_view path);
// The ".txt" and ".dec" exports; each value as its low 8 bits.
std::string OdHexFileText(const OdValues& values);
std::string OdDecFileText(const OdValues& values);

// Colour bands: a value v is in band k when lower[k] < |v| <= upper[k].
struct OdBands {
    std::array<int32_t, kOdBandCount> lower{};
    std::array<int32_t, kOdBandCount> upper{};
    std::array<uint32_t, kOdBandCount> colors{};  // 0x00BBGGRR
};
inline constexpr uint32_t kOdBaseFill = 0xEBFFFF;
inline constexpr uint32_t kOdDiagonalFill = 0xA6A6A6;
inline constexpr uint32_t kOdSelectedFill = 0xBE0000;
inline constexpr std::array<uint32_t, kOdBandCount> kOdDefaultColors{0xEBFFFF, 0x00FFFF, 0xE8E3C1,
                                                                     0x00FF00, 0xA869E7, 0x0000FF};

// Limits spread evenly between the smallest and largest |v| of the table.
void OdComputeBands(const OdValues& values, OdBands& bands);
// The fill of a data cell: the base or diagonal fill, then every band that
// holds v in turn, so a later band wins.
uint32_t OdCellFill(const OdBands& bands, int32_t v, bool diagonal);

// The value a committed edit stores: with input correction, a value of the
// wrong sign for its side of the diagonal is negated and the diagonal holds 0.
int32_t OdCommittedValue(int row, int column, int32_t typed, bool inputCorrect);

// The ratio edit of one value: v x ratio / 100, truncated toward zero.
int32_t OdScaled(int32_t v, int32_t ratio);
// The ratio field's refusal, if any.
std::optional<std::string> OdRatioRefusal(std::string_view text);

// The step edit over the cells marked selected, column by column: cells
// above the diagonal must stay <= 0, below it >= 0. Stops at the first cell
// that would break that; the cells changed before it keep their values.
// Returns the refusal message, if any; `changed` gets the value numbers
// changed, in order.
std::optional<std::string> OdApplyStep(OdValues& values, const std::array<int32_t, kOdCells>& marks, int32_t step,
                                       std::vector<int>* changed);

// The adjust panel's arrows: the new field value, or nothing when the step
// is refused.
std::optional<int32_t> OdPreviousArrow(int32_t previous, int32_t current, bool up);
std::optional<int32_t> OdCurrentArrow(int32_t current, int32_t previous, bool up);
std::optional<int32_t> OdAdjustedPArrow(int32_t value, int32_t step, bool up);
std::optional<int32_t> OdAdjustedCArrow(int32_t value, int32_t step, bool up);

// The adjust edit's cell: row from Previous, column from Current (255 counts
// as 256), or the refusal message.
struct OdAdjustCell {
    int row = 0;
    int column = 0;
};
struct OdAdjustCheck {
    std::optional<OdAdjustCell> cell;
    std::string refusal;
};
OdAdjustCheck OdCheckAdjust(int32_t previous, int32_t current, int32_t adjustedP, int32_t adjustedC);

}  // namespace vex
