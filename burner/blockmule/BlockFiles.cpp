/*
 * Parses and prints the three text layouts of one 128-byte block. The writers only join items that
 * callers already formatted with CodeItem, WriterItem or EditItem, adding CR LF after each full
 * line. The readers split the text into content lines, check each line's item count and item shape
 * through ReadItems, and copy the bytes into a zeroed Block in order. Edit files are handed whole
 * to the edid codec. Every reader stops at the first fault and reports it through the caller's
 * string, numbering lines from 1.
 */
#include "burner/blockmule/BlockFiles.h"

#include <vector>

#include "edid/codec/DdcEditFile.h"
#include "platform/AsciiText.h"

namespace blockmule {

namespace {

constexpr int kCodeLines = 16;
constexpr int kCodeItemsPerLine = 8;
constexpr int kWriterDataLines = 8;
constexpr int kWriterItemsPerLine = 16;
constexpr const char* kLineEnd = "\r\n";

// The file's lines without their line ends; blank lines at the end dropped.
std::vector<std::string_view> ContentLines(std::string_view text) {
    // Only trailing blank lines are dropped; a blank line inside the block still counts as a line
    // and then fails its own check.
    std::vector<std::string_view> lines = platform::SplitLines(text);
    while (!lines.empty() && platform::TrimBlanks(lines.back()).empty()) lines.pop_back();
    return lines;
}

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    size_t start = 0;
    // n commas give n + 1 items, so an empty text is one empty item and a trailing comma leaves an
    // empty last item.
    for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    items.push_back(text.substr(start));
    return items;
}

std::optional<uint8_t> TwoHexDigits(std::string_view text) {
    if (text.size() != 2) return std::nullopt;
    const int high = platform::HexDigitOf(text[0]);
    const int low = platform::HexDigitOf(text[1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<uint8_t>(high * 16 + low);
}

std::string LineFault(size_t lineIndex, const std::string& what) {
    return "line " + std::to_string(lineIndex + 1) + ": " + what;
}

std::string ItemFault(size_t lineIndex, size_t item, std::string_view text, const char* expected) {
    // An empty item, as between two adjacent commas, is reported as missing rather than quoted.
    if (text.empty()) return LineFault(lineIndex, "item " + std::to_string(item + 1) + " missing");
    return LineFault(lineIndex, "item " + std::to_string(item + 1) + " \"" + std::string(text) + "\" is not " + expected);
}

// Reads `count` comma-separated items of one line into block[first...];
// `value` turns a trimmed item into its byte. False with `fault` set.
template <typename Value>
bool ReadItems(std::string_view line, size_t lineIndex, int count, size_t first, Block& block, std::string& fault,
               const char* expected, Value value) {
    const auto items = SplitAtCommas(line);
    for (size_t j = 0; j < items.size(); ++j) {
        // The fault is set when the first surplus item is reached, after the earlier items were
        // already stored in the block; the caller then drops that block.
        if (j >= static_cast<size_t>(count)) {
            fault = LineFault(lineIndex, "more than " + std::to_string(count) + " items");
            return false;
        }
        const std::string_view item = platform::TrimBlanks(items[j]);
        const std::optional<uint8_t> byte = value(item);
        if (!byte) {
            fault = ItemFault(lineIndex, j, item, expected);
            return false;
        }
        block[first + j] = *byte;
    }
    // With a count of 16, a line "0A,0B" passes its two items and then yields "item 3 missing".
    if (items.size() < static_cast<size_t>(count)) {
        fault = LineFault(lineIndex, "item " + std::to_string(items.size() + 1) + " missing");
        return false;
    }
    return true;
}

// The faults of the line count, told after those of the lines read.
bool HasLine(const std::vector<std::string_view>& lines, size_t index, size_t expected, std::string& fault) {
    if (index < lines.size()) return true;
    fault = LineFault(lines.size(), "missing; " + std::to_string(expected) + " lines expected");
    return false;
}

bool NothingAfter(const std::vector<std::string_view>& lines, size_t expected, std::string& fault) {
    // Anything past the expected lines, once trailing blanks are dropped, is reported at line
    // expected + 1.
    if (lines.size() <= expected) return true;
    fault = LineFault(expected, "text after the last line");
    return false;
}

// Line 10 of the header: a byte that would break a line or an item of the
// list input (a control character, comma or double quote) becomes a blank.
std::string DescriptorName(const Block& block) {
    std::string name;
    // Bytes 59 to 71, thirteen characters, are filtered one by one and the result then passed
    // through TrimBlanks.
    for (int i = 59; i <= 71; ++i) {
        const char c = static_cast<char>(block[static_cast<size_t>(i)]);
        const bool breaksTheLine = block[static_cast<size_t>(i)] < 0x20 || block[static_cast<size_t>(i)] == 0x7F ||
                                   c == ',' || c == '"';
        name += breaksTheLine ? ' ' : c;
    }
    return std::string(platform::TrimBlanks(name));
}

}  // namespace

std::string CodeItem(uint8_t value) { return "0x" + platform::HexByte(value) + ","; }

std::string WriterItem(uint8_t value) { return platform::HexByte(value) + ","; }

std::string EditItem(uint8_t value) { return edid::DdcEditItem(value); }

std::string CodeFileText(const BlockItems& codeItems) {
    std::string text;
    for (int i = 0; i < kBlockBytes; ++i) {
        text += codeItems[static_cast<size_t>(i)];
        // Each item carries its own comma, so every line, the last included, ends in a comma
        // before CR LF.
        if ((i + 1) % kCodeItemsPerLine == 0) text += kLineEnd;
    }
    return text;
}

std::string EditFileText(const BlockItems& editItems) {
    std::string text;
    for (int i = 0; i < kBlockBytes; ++i) {
        text += editItems[static_cast<size_t>(i)];
        if ((i + 1) % edid::kDdcEditItemsPerLine == 0) text += kLineEnd;
    }
    return text;
}

std::string WriterFileText(const WriterHeaderText& header, const BlockItems& writerItems) {
    std::string text;
    for (const auto& line : header) text += line + kLineEnd;
    for (int k = 0; k < kWriterDataLines; ++k) {
        std::string line;
        for (int j = 0; j < kWriterItemsPerLine; ++j) line += writerItems[static_cast<size_t>(k * kWriterItemsPerLine + j)];
        // Header lines are copied as given; each data line loses only its final comma.
        if (!line.empty()) line.pop_back();  // the last comma
        text += line + kLineEnd;
    }
    return text;
}

WriterHeaderText MakeWriterHeaderLines(const Block& block) {
    // b widens a byte to uint32_t before the sums and products below.
    const auto b = [&block](int i) { return static_cast<uint32_t>(block[static_cast<size_t>(i)]); };
    // The maker letters are three 5-bit fields taken from bytes 8 and 9, each plus 64: with byte 8
    // = 0x04 and byte 9 = 0x21 every field is 1, giving "AAA". The product number is byte 11 high
    // and byte 10 low. The serial's two decimal halves are joined with no separator, so halves 1
    // and 23 print as "123".
    return WriterHeaderText{
        "EDID DATA",
        "12",
        "258",
        "1",
        "1",
        std::string{static_cast<char>((b(8) & 0x7F) / 4 + 64), static_cast<char>(b(9) / 32 + (b(8) & 3) * 8 + 64),
                    static_cast<char>((b(9) & 0x1F) + 64)},
        std::to_string(b(16)),
        std::to_string(b(11) * 256 + b(10)),
        std::to_string(b(17) + 1990),
        DescriptorName(block),
        std::to_string(b(15) * 65536 + b(14)) + std::to_string(b(13) * 256 + b(12)),
        "0",
        "1",
    };
}

std::optional<Block> ReadCodeFileText(std::string_view text, std::string& fault) {
    const auto lines = ContentLines(text);
    Block block{};
    for (size_t k = 0; k < kCodeLines; ++k) {
        if (!HasLine(lines, k, kCodeLines, fault)) return std::nullopt;
        const std::string_view line = platform::TrimBlanks(lines[k]);
        // Each of the 16 lines, trimmed, must end in a comma; that comma is cut off before
        // splitting, so exactly 8 items must remain.
        if (line.empty() || line.back() != ',') {
            fault = LineFault(k, "the line does not end in a comma");
            return std::nullopt;
        }
        const auto codeValue = [](std::string_view item) -> std::optional<uint8_t> {
            // An item is exactly four characters, "0x" or "0X" followed by two hex digits; "0xA"
            // and "0x00A" both fail.
            if (item.size() != 4 || item[0] != '0' || (item[1] != 'x' && item[1] != 'X')) return std::nullopt;
            return TwoHexDigits(item.substr(2));
        };
        if (!ReadItems(line.substr(0, line.size() - 1), k, kCodeItemsPerLine, k * kCodeItemsPerLine, block, fault,
                       "0x and two hex digits", codeValue)) {
            return std::nullopt;
        }
    }
    if (!NothingAfter(lines, kCodeLines, fault)) return std::nullopt;
    return block;
}

std::optional<Block> ReadEditFileText(std::string_view text, std::string& fault) {
    // Layout and parsing belong to the edid codec; only its first fault is passed on.
    const edid::DdcEditReading reading = edid::ReadDdcEditFile(text);
    if (!reading.faults.empty()) {
        fault = reading.FirstFault();
        return std::nullopt;
    }
    return reading.bytes;
}

std::optional<Block> ReadWriterFileText(std::string_view text, std::string& fault) {
    constexpr size_t kLines = kWriterHeaderLines + kWriterDataLines;
    const auto lines = ContentLines(text);
    Block block{};
    // The 13 header lines are neither checked nor read; only the 8 lines after them carry bytes,
    // and faults keep the file's own line numbers.
    for (size_t k = 0; k < kWriterDataLines; ++k) {
        const size_t lineIndex = kWriterHeaderLines + k;
        if (!HasLine(lines, lineIndex, kLines, fault)) return std::nullopt;
        if (!ReadItems(lines[lineIndex], lineIndex, kWriterItemsPerLine, k * kWriterItemsPerLine, block, fault,
                       "two hex digits", TwoHexDigits)) {
            return std::nullopt;
        }
    }
    if (!NothingAfter(lines, kLines, fault)) return std::nullopt;
    return block;
}

}  // namespace blockmule
