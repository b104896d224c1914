#include "link/HexText.h"

namespace vex {

int32_t ParseHex(const char* text, int32_t n) {
    uint32_t result = 0;
    if (!text) return 0;
    for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
        const int digit = platform::HexDigitOf(text[i]);
        if (digit < 0) continue;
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

}  // namespace vex
