#include <gtest/gtest.h>
#include <utility>

#include "link/HexText.h"

namespace {

struct HexCase {
    const char* text;
    int32_t n;
    int32_t expected;
};

TEST(ParseHex, ReadsHexDigitsAmongTheFirstNCharacters) {
    const HexCase cases[] = {
        {"1F", 2, 0x1F},
        {"0x1F", 2, 0x0},         // '0' counts, 'x' is skipped, the scan stops before 1F
        {"ABC", 2, 0xAB},
        {"", 2, 0},
        {"7", 2, 7},              // the text ends after one character
        {"G7", 2, 7},             // 'G' is skipped
        {"fF", 2, 0xFF},
        {"12 3", 3, 0x12},        // the blank is the third counted character
        {"FFF", 3, 0xFFF},
        {"-5", 2, 5},
        {"123456789", 9, 0x23456789},  // the leading digit shifts out of 32 bits
        {"FFFFFFFF", 8, -1},
        {"12", 0, 0},
        {"12", -3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vex::ParseHex(c.text, c.n), c.expected) << '"' << c.text << "\" n=" << c.n;
    }
}

TEST(ParseHex, NeverReadsPastTheEndOfTheText) {
    // A buffer with no room after the terminator: ASan flags any read past it.
    char text[] = {'A', '\0'};
    EXPECT_EQ(vex::ParseHex(text, 50), 0xA);
}

TEST(HexDigitValue, OnlyOneLowerCaseDigitCounts) {
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0}, {"9", 9}, {"a", 10}, {"f", 15},
        {"A", 0}, {"F", 0}, {"g", 0}, {"x", 0}, {"", 0}, {"1f", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(vex::HexDigitValue(text), expected) << '"' << text << '"';
}

}  // namespace
