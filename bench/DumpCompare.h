#pragma once
// The compare of two read-all dumps, free of widgets: a backup dump and the
// current one are walked character by character at the same pace, and every
// register and port sub-register gives one compare line with both values.
// The lines' texts are what the "Compare" window lists, the result text
// saves and the write-back reads back; the parsers here take them apart.
//
// Line texts (hex digits upper case):
//   Glo_0x05      0x3C   0x3D     a plain register of the non-paged run
//   Pg2_0xC4_00   0x12   0x13     item 0 of the port with data register C4
//   Pg2_0xC4_05   0x12   0x13     a later item while only differences show
//           _05   0x12   0x13     a later item while every line shows
//   GLO_E7_P2_8F  0x00   0x01     an item of a global banked port, bank 2
//   P7_CA_P0_16   0x00   0x01     an item of a port banked on page 7; blank after j

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vex {

inline constexpr const char* kNoDifferenceContent = "No Difference Content";
inline constexpr const char* kDifferentScalerTypes = "You can't compare two different Scaler type";

// A port item's index of a plain register line.
inline constexpr int kPlainRegisterIndex = 0xFFFF;
// The page of a line that names none.
inline constexpr int kNoComparePage = 255;
// The highest page a dump can hold (page 16 of the 17-page models).
inline constexpr int kLastDumpPage = 16;

struct DumpCompareOptions {
    bool listDifferent = true;  // "List Different Registers"
    bool filter = true;         // "Filter All Registers"
};

struct CompareLine {
    std::string text;
    bool differs = false;  // ticked and painted red
};

enum class DumpCompareOutcome {
    Compared,
    DifferentModels,  // the headers name two model slots
    NoHeader,         // neither file has the "_ScalerType 0x..#" line
    TooManyPages,     // a "_Page" line past page 16
};

struct DumpCompareResult {
    DumpCompareOutcome outcome = DumpCompareOutcome::Compared;
    int32_t modelSlot = -1;  // from the header; -1 before one was read
    std::vector<CompareLine> lines;  // "No Difference Content" when nothing was added
    int differences = 0;             // the differing lines added
    // A delimiter of the backup met another character in the current file:
    // the two files do not have one layout, and values may be paired wrongly.
    bool layoutDiffers = false;
};

// The whole compare. Neither stream is closed; a stream that ends early
// reads as characters that match no delimiter, so the walk stays bounded.
DumpCompareResult CompareReadAllDumps(std::istream& backup, std::istream& current, const DumpCompareOptions& options);

// A dump file read whole for a compare; false when it cannot be read, with
// `error` (when given) "Cannot read PATH: REASON" for the message to add. A
// FIFO, device or folder is refused unread, and so is a file larger than any
// dump (kMaxDumpFileBytes) before a byte is read: a compare never waits on
// one, nor reads a huge file.
inline constexpr size_t kMaxDumpFileBytes = size_t{16} << 20;
bool ReadDumpFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// What the window tells the user for an outcome other than Compared.
std::string DumpCompareMessage(DumpCompareOutcome outcome);

// The model of a slot as the window shows it (the fallback model, "6695HF",
// for slots of no model).
std::string ShowDumpModel(int32_t slot);

// The list of a slot's section counter (0: non-paged run and "_Glo)", n:
// page n - 1) names reg. Slot 8, unknown slots and counters past the table
// filter nothing.
bool IsFilteredReg(int reg, int32_t slot, int counter);

// The port list of reg in that section is read bank by bank.
bool IsBankedDumpReg(int32_t slot, int reg, int counter);

// The two values of a line are equal (two digits after each of the first two
// "0x" that do not follow "_", compared as text); a line without two values
// counts as equal.
bool IsCompareLineEqual(std::string_view line);

// A line of the slot's banked port: "GLO_E7_" for a port among the global
// registers, "P7_CA_" for one banked on page 7.
bool IsBankedPortLine(std::string_view line, int32_t slot);

struct ParsedCompareLine {
    int page = kNoComparePage;
    bool global = false;  // a "Glo" line: the non-paged run or "_Glo)"
    int reg = 0;          // the register, for a port item its data register
    int index = kPlainRegisterIndex;
    uint8_t backup = 0;
};
// Line `at` of a list: its page, register, item index and backup value. An
// indented item takes register and page from its list's first line, index
// lines above. Nothing when the line names no register or has no value.
std::optional<ParsedCompareLine> ParseCompareLine(std::span<const std::string> lines, size_t at);

struct ParsedBankedLine {
    std::string pageText;  // "GLO" or "P7"
    int dataRegister = 0;  // 0xE7 or 0xCA
    int bank = 0;
    int index = 0;
    uint8_t backup = 0;
    uint8_t current = 0;
};
std::optional<ParsedBankedLine> ParseBankedLine(std::string_view line);

// The line with its current value (its last two characters) replaced.
std::string WithCurrentValue(std::string_view line, uint8_t value);

}  // namespace vex
