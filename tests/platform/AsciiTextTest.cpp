/*
 * Checks the hex helpers: HexDigitOf maps one character to its digit value or -1, and HexText
 * formats a 64-bit value to a minimum width in a chosen letter case.
 */
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AsciiTextTest, HexDigitOfTakesBothCasesAndNothingAroundThem) {
    // The characters just outside each digit range must give -1, as must '0' with its high bit
    // set.
    const struct {
        char c;
        int value;
    } cases[] = {
        {'0', 0},   {'9', 9},   {'A', 10},  {'F', 15},  {'a', 10},   {'f', 15},  {'/', -1},
        {':', -1},  {'@', -1},  {'G', -1},  {'`', -1},  {'g', -1},   {' ', -1},  {'\0', -1},
        {'x', -1},  {static_cast<char>(0xB0), -1},  // '0' with bit 7 set
    };
    for (const auto& c : cases) EXPECT_EQ(HexDigitOf(c.c), c.value) << "character " << static_cast<int>(c.c);
}

TEST(AsciiTextTest, HexTextPadsToItsWidthAndNeverCuts) {
    // Shorter values are zero-padded to minDigits, and longer ones keep every digit.
    const struct {
        uint64_t value;
        int minDigits;
        HexCase letters;
        const char* text;
    } cases[] = {
        {0, 1, HexCase::Upper, "0"},           {0x0A, 2, HexCase::Upper, "0A"},
        {0x1FF, 2, HexCase::Upper, "1FF"},     {0xBEEF, 4, HexCase::Lower, "beef"},
        {0x3A, 4, HexCase::Upper, "003A"},     {0xFFFFFFFF, 1, HexCase::Upper, "FFFFFFFF"},
        {0x1234, 8, HexCase::Lower, "00001234"}, {0xFEDCBA9876543210, 1, HexCase::Upper, "FEDCBA9876543210"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.minDigits, c.letters), c.text) << c.text;
    EXPECT_EQ(HexByte(0x0A), "0A");
}

}  // namespace
}  // namespace platform
