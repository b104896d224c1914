#pragma once
// Made-up HDCP keys for the tests (never a real device's) and their key
// files as text.

#include <array>
#include <cstdint>
#include <string>

#include "link/HexText.h"

namespace testing_support {

struct MadeUpKey {
    // lastBlock: the eight key bytes 328 to 335 are not zero.
    explicit MadeUpKey(int seed, bool lastBlock = false) {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed * 7 + 1);
        if (!lastBlock) {
            for (size_t i = 328; i < bytes.size(); ++i) bytes[i] = 0;
        }
        for (int i = 0; i < 40; ++i) values += static_cast<char>('A' + (i + seed) % 26);
    }

    // The key records, then the value characters each followed by a blank.
    std::string Text(const std::string& valueText) const {
        std::string text;
        for (size_t i = 0; i < bytes.size(); ++i) text += vex::HexByte(bytes[i]) + " k" + std::to_string(i) + "\n";
        for (char c : valueText) {
            if (c == ' ') continue;
            text += c;
            text += ' ';
        }
        return text;
    }

    uint32_t KeySum() const {
        uint32_t sum = 0;
        for (uint8_t b : bytes) sum += b;
        return sum;
    }
    uint32_t Sum() const {
        uint32_t sum = KeySum();
        for (char c : values) sum += static_cast<uint8_t>(c);
        return sum;
    }

    std::array<uint8_t, 336> bytes{};
    std::string values;
};

}  // namespace testing_support
