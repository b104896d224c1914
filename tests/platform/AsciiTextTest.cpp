#include "platform/AsciiText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AsciiTextTest, HexDigitOfTakesBothCasesAndNothingAroundThem) {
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

}  // namespace
}  // namespace platform
