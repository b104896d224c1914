/*
 * Turns typed hex text into numbers and bytes; all but HexDigitValue, which tests lower-case
 * digits itself, take digits from platform::HexDigitOf.
 */
#include "link/HexText.h"

namespace vex {

int32_t ParseHex(const char* text, int32_t n) {
    uint32_t result = 0;
    if (!text) return 0;
    for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
        const int digit = platform::HexDigitOf(text[i]);
        // Non-digits are skipped, not ended on: "1g2" with n 3 gives 0x12.
        if (digit < 0) continue;
        // Unsigned arithmetic lets digits past the eighth shift out.
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(result);
}

int32_t HexDigitValue(std::string_view text) {
    if (text.size() != 1) return 0;
    const char c = text[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

uint8_t HexPairToByte(char high, char low) {
    const int h = platform::HexDigitOf(high);
    const int l = platform::HexDigitOf(low);
    return static_cast<uint8_t>((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
}


int32_t HexStringValue(std::string_view text) {
    // Seven digits at most keep value*16 inside int32_t: "FFFFFFF" gives 268435455.
    if (text.empty() || text.size() > 7) return -1;
    int32_t value = 0;
    for (const char c : text) {
        const int digit = platform::HexDigitOf(c);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace vex
