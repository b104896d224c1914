/*
 * Tracks which of 256 numbered cells a failed read emptied, and builds the refusal texts a write
 * gives when cells are blank or hold no hex number. Emptied and Filled set and clear bits in
 * emptied_. Without and NotHexCells find the offending cells through the caller's textOf.
 * RefusalText then picks the failed-read wording or BlankText, depending on whether every blank
 * cell's bit is set. The free functions parse hex text and format cell numbers as ranges for these
 * messages.
 */
#include "ui/NoValueCells.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace ui {

namespace {

// The bitset is indexed only after this check, so a range reaching past 0..255 is clipped rather
// than indexed out of bounds.
bool InCells(int cell) { return cell >= 0 && cell < 256; }

// The texts here are built by appending: GCC 12 in Release takes a literal
// put before a temporary string ("0x" + text) for a copy of unbounded
// length (-Wstringop-overflow), a false alarm that appending does not raise.
std::string HexNumber(int number) {
    std::string text = "0x";
    text += platform::HexByte(static_cast<uint8_t>(number));
    return text;
}

// "ACTION not sent: WHAT hold no value" (holds, for one).
std::string NoValue(std::string_view action, std::string_view what, bool oneCell) {
    std::string text(action);
    text += " not sent: ";
    text += what;
    text += oneCell ? " holds" : " hold";
    return text + " no value";
}

}  // namespace

// The range is inclusive at both ends; first greater than last sets nothing.
void NoValueCells::Emptied(int first, int last) {
    for (int cell = first; cell <= last; ++cell) {
        if (InCells(cell)) emptied_.set(static_cast<size_t>(cell));
    }
}

void NoValueCells::Filled(int first, int last) {
    for (int cell = first; cell <= last; ++cell) {
        if (InCells(cell)) emptied_.reset(static_cast<size_t>(cell));
    }
}

std::vector<int> NoValueCells::Without(int first, int last, const std::function<std::string(int)>& textOf) const {
    std::vector<int> cells;
    for (int cell = first; cell <= last; ++cell) {
        if (InCells(cell) && IsBlank(textOf(cell))) cells.push_back(cell);
    }
    return cells;
}

std::string NoValueCells::RefusalText(std::string_view action, std::string_view what, const std::vector<int>& blank,
                                      std::string_view read) const {
    const bool oneCell = blank.size() == 1;
    // An empty blank list counts as all emptied, since all_of over nothing is true, and so it gets
    // the failed-read wording.
    const bool allEmptied = std::all_of(blank.begin(), blank.end(), [this](int cell) {
        return InCells(cell) && emptied_.test(static_cast<size_t>(cell));
    });
    // For example, action "Write", what "cells" and read "Read" with two cells, not all emptied,
    // give: Write not sent: cells hold no value; Read or type them first.
    if (!allEmptied) return BlankText(action, what, oneCell, std::string(read) + " or type");
    return NoValue(action, what, oneCell) + " since a " + std::string(read) + " failed.";
}

// An empty text is blank as well, because all_of over no characters is true.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::optional<uint32_t> HexValueOf(std::string_view text, int digits) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Length is checked after trimming, so " 5A " fits two digits. An empty or over-wide text
    // gives none before any digit is looked at.
    if (text.empty() || text.size() > static_cast<size_t>(digits)) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = platform::HexDigitOf(c);
        if (digit < 0) return std::nullopt;
        // Each digit shifts the value one hex place: for "5A", 0*16+5 = 5, then 5*16+10 = 90.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::vector<int> NotHexCells(int first, int last, const std::function<std::string(int)>& textOf, int digits) {
    std::vector<int> cells;
    for (int cell = first; cell <= last; ++cell) {
        const std::string text = textOf(cell);
        // Blank texts are left to Without; only a text that is not blank and fails HexValueOf is
        // listed.
        if (!IsBlank(text) && !HexValueOf(text, digits)) cells.push_back(cell);
    }
    return cells;
}

std::string NotANumberText(std::string_view action, std::string_view what, const std::vector<int>& cells,
                           const std::function<std::string(int)>& textOf, std::string_view kind,
                           std::string_view outcome) {
    // Only the first three texts are quoted; with more, ", ..." follows them.
    constexpr size_t kTextsNamed = 3;
    const bool one = cells.size() == 1;
    std::string text(action);
    text += " ";
    text += outcome;
    text += ": ";
    text += what;
    text += one ? " holds " : " hold ";
    for (size_t i = 0; i < cells.size() && i < kTextsNamed; ++i) {
        if (i > 0) text += ", ";
        text += '"';
        text += textOf(cells[i]);
        text += '"';
    }
    if (cells.size() > kTextsNamed) text += ", ...";
    // For example, four cells holding a, b, c and d give: hold "a", "b", "c", ..., not hex bytes.
    text += one ? ", not a " : ", not ";
    text += kind;
    return text + (one ? "." : "s.");
}

std::string NotANumberText(std::string_view action, std::string_view what, const std::string& text,
                           std::string_view kind) {
    // A one-element list whose textOf ignores the cell number yields the singular wording with
    // `text` quoted, and the outcome stays "not sent".
    return NotANumberText(action, what, {0}, [&text](int) { return text; }, kind);
}

std::optional<std::string> FieldRefusal(std::string_view action, std::string_view field, const std::string& text,
                                        int digits) {
    if (HexValueOf(text, digits)) return std::nullopt;
    // Only a two-digit field is called a hex byte; any other width is called a hex number.
    return NotANumberText(action, field, text, digits == 2 ? "hex byte" : "hex number");
}

std::string HexRanges(const std::vector<int>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t end = i;
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
        if (!text.empty()) text += ", ";
        // HexNumber casts to a byte, so only 0..255 print as themselves.
        text += HexNumber(numbers[i]);
        if (end > i) {
            text += '-';
            text += HexNumber(numbers[end]);
        }
        i = end + 1;
    }
    return text;
}

std::string NamedHexRanges(std::string_view noun, const std::vector<int>& numbers) {
    // The plural depends on the count of numbers, not of ranges: {0, 1} gives "offsets 0x00-0x01".
    return std::string(noun) + (numbers.size() == 1 ? " " : "s ") + HexRanges(numbers);
}

std::string BlankText(std::string_view action, std::string_view what, bool oneCell, std::string_view fill) {
    return NoValue(action, what, oneCell) + "; " + std::string(fill) + (oneCell ? " it" : " them") + " first.";
}

}  // namespace ui
