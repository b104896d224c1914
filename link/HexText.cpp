#include "link/HexText.h"

namespace vex {

int32_t ParseHex(const char* text, int32_t n) {
    uint32_t result = 0;
    if (!text) return 0;
    for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
        char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            continue;
        }
        result = result * 16 + digit;
    }
    return static_cast<int32_t>(result);
}

}  // namespace vex
