/*
 * Writes and reads the DDC edit text of a 128-byte block. Writing emits each byte as a
 * three-character item, with CR LF after every line's worth of items. Reading first cuts the text
 * into fields at line breaks and commas (SplitFields), then reads each field's items at fixed
 * three-column steps (ReadLine) into that field's slice of the block. Every departure from the
 * layout is collected as a line-numbered fault, while the leniently read bytes are still kept.
 */
#include "edid/codec/DdcEditFile.h"

#include <cstdio>

namespace edid {

namespace {

// Each item takes two hex digits and a blank, so item j starts at column 3j.
constexpr int kItemWidth = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Any non-hex character gives -1, which both stops an item's value and marks the item as faulty.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One line as the reader takes it: the text up to a line break or comma.
struct Field {
    int line = 0;
    std::string_view text;
    bool endsAtComma = false;
};

// This is also true when pos is at or past the end, which is what ends the split loop.
bool OnlyBlanksAndBreaksFrom(std::string_view text, size_t pos) {
    for (; pos < text.size(); ++pos) {
        if (!IsBlank(text[pos]) && !IsLineBreak(text[pos])) return false;
    }
    return true;
}

std::vector<Field> SplitFields(std::string_view text, bool skipBlankLines) {
    std::vector<Field> fields;
    size_t pos = 0;
    int line = 1;
    // Splitting stops once only blanks and breaks remain, so trailing blank lines add no fields.
    while (!OnlyBlanksAndBreaksFrom(text, pos)) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < text.size() && text[pos] != ',' && !IsLineBreak(text[pos])) ++pos;
        Field field{line, text.substr(start, pos - start), pos < text.size() && text[pos] == ','};
        if (pos < text.size()) {
            if (IsLineBreak(text[pos])) {
                // CR LF counts as one break. Line numbers advance only at breaks, so a comma-ended
                // field and the text after it share one line number.
                if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
                ++line;
            }
            ++pos;
        }
        // An empty field is dropped only when it did not end at a comma; an empty field before a
        // comma is kept and reads as missing items.
        if (skipBlankLines && field.text.empty() && !field.endsAtComma) continue;
        fields.push_back(field);
    }
    return fields;
}

// Items are numbered from 1 in faults, so index 0 reads "item 1".
std::string ItemName(int item) { return "item " + std::to_string(item + 1); }

// Reads the items of one line into `out` (one per entry), noting where the
// line leaves the layout.
void ReadLine(const Field& field, std::span<uint8_t> out, std::vector<DdcEditFault>& faults) {
    const std::string_view line = field.text;
    const int items = static_cast<int>(out.size());
    if (field.endsAtComma) faults.push_back({field.line, "a comma in the line"});
    for (int j = 0; j < items; ++j) {
        const size_t at = static_cast<size_t>(j * kItemWidth);
        // At most two characters are taken at the item's column. A line too short to reach the
        // item gives an empty view.
        const std::string_view raw = at < line.size() ? line.substr(at, 2) : std::string_view();
        int value = 0;
        // Digits are read up to the first non-hex character: " 1" gives 1, "1O" gives 1, and "ZZ"
        // gives 0.
        for (char c : Trimmed(raw)) {
            const int digit = HexDigit(c);
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        out[static_cast<size_t>(j)] = static_cast<uint8_t>(value);

        // Each item gets at most one fault, checked in this order: missing, not two hex digits,
        // then not followed by a blank. The blank is checked only when the line reaches that
        // column, so the last item needs no trailing blank.
        if (Trimmed(raw).empty()) {
            faults.push_back({field.line, ItemName(j) + " missing"});
        } else if (raw.size() != 2 || HexDigit(raw[0]) < 0 || HexDigit(raw[1]) < 0) {
            faults.push_back({field.line, ItemName(j) + " \"" + std::string(raw) + "\" is not two hex digits"});
        } else if (at + 2 < line.size() && line[at + 2] != ' ') {
            faults.push_back({field.line, ItemName(j) + " is not followed by a blank"});
        }
    }
    // Anything but blanks after the last item's column is a fault; with 16 items, that is text
    // from column 48 on.
    const size_t end = static_cast<size_t>(items * kItemWidth);
    if (line.size() > end && !Trimmed(line.substr(end)).empty()) {
        faults.push_back({field.line, "text after " + ItemName(items - 1)});
    }
}

}  // namespace

std::string DdcEditItem(uint8_t value) {
    char item[4];
    // "%02X " fills exactly three characters plus the terminator, so four chars fit any byte.
    std::snprintf(item, sizeof item, "%02X ", value);
    return item;
}

std::string DdcEditFileText(std::span<const uint8_t, kDdcEditBytes> block) {
    std::string text;
    // With 8 lines of 16 items, this reserves 8 × (48 + 2) = 400 characters.
    text.reserve(kDdcEditLines * (kDdcEditItemsPerLine * kItemWidth + 2));
    for (int i = 0; i < kDdcEditBytes; ++i) {
        text += DdcEditItem(block[static_cast<size_t>(i)]);
        // The break also follows the last byte, so the text ends with CR LF.
        if ((i + 1) % kDdcEditItemsPerLine == 0) text += "\r\n";
    }
    return text;
}

std::string DdcEditReading::FirstFault() const {
    if (faults.empty()) return {};
    return "line " + std::to_string(faults.front().line) + ": " + faults.front().what;
}

DdcEditReading ReadDdcEditFile(std::string_view text, const DdcEditShape& shape) {
    DdcEditReading reading;
    // A shape that is not 128 bytes has no place in the block.
    if (shape.lines <= 0 || shape.itemsPerLine <= 0 || shape.lines * shape.itemsPerLine != kDdcEditBytes) {
        reading.faults.push_back({1, "no layout of " + std::to_string(shape.lines) + " lines of " +
                                         std::to_string(shape.itemsPerLine) + " items"});
        return reading;
    }
    const auto lines = static_cast<size_t>(shape.lines);
    const auto items = static_cast<size_t>(shape.itemsPerLine);
    const std::vector<Field> fields = SplitFields(text, shape.blankLinesBetween);
    for (size_t k = 0; k < fields.size(); ++k) {
        // Only the first extra field gets a fault; later extra fields add none.
        if (k == lines) reading.faults.push_back({fields[k].line, "text after the last line"});
        std::vector<DdcEditFault> lineFaults;
        // Field k fills slice k mod lines, so a ninth line of an 8-line shape overwrites bytes 0
        // to 15.
        ReadLine(fields[k], std::span(reading.bytes).subspan((k % lines) * items, items), lineFaults);
        // Past the last line only the fact that text follows is reported.
        if (k < lines) reading.faults.insert(reading.faults.end(), lineFaults.begin(), lineFaults.end());
    }
    if (fields.size() < lines) {
        const int next = fields.empty() ? 1 : fields.back().line + 1;
        reading.faults.push_back({next, "missing; " + std::to_string(shape.lines) + " lines expected"});
    }
    return reading;
}

}  // namespace edid
