/*
 * Turns register values into hex text and box texts back into values.
 */
#include "probe/ValueTransfer.h"

#include <climits>

#include "platform/AsciiText.h"

namespace probe {

namespace {

int LeadingValue(std::string_view text, int base) {
    const std::string_view trimmed = platform::TrimBlanks(text);
    long long value = 0;
    for (char c : trimmed) {
        // Reading stops at the first character that is not a digit of base: " 1Az" in hex gives
        // 1*16+10 = 26, and "x5" gives 0.
        const int digit = base == 16 ? platform::HexDigitOf(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) break;
        value = value * base + digit;
        // Checked after every digit, so the long long never holds more than INT_MAX*16+15.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string ValueTransfer::ValueToHex(int value) {
    const std::string hex = PlainHex(value);
    return value < 16 ? "0" + hex : hex;
}

std::string PlainHex(int value) { return platform::HexText(static_cast<uint32_t>(value)); }

int HexValueOfText(std::string_view text) { return LeadingValue(text, 16); }

int DecimalValueOfText(std::string_view text) { return LeadingValue(text, 10); }

}  // namespace probe
