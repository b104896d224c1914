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

}  // namespace vex
