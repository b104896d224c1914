// What a cell's or edit's text gives a write: the hex number it shows, with
// spaces around it, and nothing for any other text.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/NoValueCells.h"

namespace {

TEST(HexCellText, OnlyTextThatShowsAHexNumberOfTheFieldsWidthGivesOne) {
    struct Case {
        const char* text;
        int digits;
        std::optional<uint32_t> value;
    };
    const Case cases[] = {
        {"5A", 2, 0x5A},  {"5a", 2, 0x5A},  {" 5A ", 2, 0x5A}, {"7", 2, 0x07},      {"FFF", 3, 0xFFF},
        {"", 2, {}},      {"  ", 2, {}},    {"5G", 2, {}},     {"zz", 2, {}},       {"0x5A", 2, {}},
        {"5 A", 2, {}},   {"5AA", 2, {}},   {"-1", 2, {}},     {"1000", 3, {}},     {"5A\t", 2, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::HexValueOf(c.text, c.digits), c.value) << '"' << c.text << "\" in " << c.digits;
    }
}

}  // namespace
