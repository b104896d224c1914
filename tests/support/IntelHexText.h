#pragma once
// Test files in Intel HEX: the bytes from address 0 in 16-byte data
// records, then the end record, with CR LF line ends (up to 64 KB).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// Upper-case hex of a value, zero-padded to the given digits.
inline std::string UpperHex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

inline std::string IntelHexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 16) {
        const size_t n = bytes.size() - at < 16 ? bytes.size() - at : 16;
        unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
        text += ':';
        text += UpperHex(static_cast<unsigned>(n), 2);
        text += UpperHex(static_cast<unsigned>(at), 4);
        text += "00";
        for (size_t i = 0; i < n; ++i) {
            text += UpperHex(bytes[at + i], 2);
            sum += bytes[at + i];
        }
        text += UpperHex((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

}  // namespace testing_support
