// The decimal conversions with their error texts, the exact scaled reader,
// and the arrows of the up-down control.

#include <gtest/gtest.h>

#include <QToolButton>
#include <string>
#include <vector>

#include "ui/Conversions.h"
#include "ui/UpDown.h"

namespace ui {
namespace {

// StrToInt accepts an optional sign followed only by decimal digits, over the whole 32-bit range.
// Any other text throws ConversionError quoting the input: an empty string, a sign alone, a
// fraction, trailing letters, a leading blank or a hex prefix.
TEST(Conversions, IntegersAndTheirErrorText) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt("+300"), 300);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // "2147483648" is one past INT32_MAX, so an overflowing value is rejected with the same text
    // rather than wrapped.
    for (const std::string bad : {"", "-", "1.5", "12a", " 1", "0x10", "2147483648", "99999999999999999999"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + bad + "' is not a valid integer value");
        }
    }
}

TEST(Conversions, FloatsInTheCLocaleAndTheirErrorText) {
    EXPECT_DOUBLE_EQ(StrToFloat("2.2"), 2.2);
    EXPECT_DOUBLE_EQ(StrToFloat("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("3."), 3.0);
    EXPECT_DOUBLE_EQ(StrToFloat("1e2"), 100.0);
    // "2,2" fails because the C locale's separator is '.', "1e" has an exponent without digits,
    // and "1e999" lies beyond the range of a double.
    for (const std::string bad : {"", ".", "2,2", "1e", "e3", "abc", "1.2.3", "1e999"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + bad + "' is not a valid floating point value");
        }
    }
}

// ReadScaledDecimal multiplies the decimal text by scale, truncates toward zero and flags a
// dropped fraction above one half. For example, "2.206" at 100 is 220.6, giving 220 and true,
// while "2.205" is exactly 220.5, giving 220 and false. "0.3" at 1024 is 307.2, giving 307, and
// "-0.3" gives -307.
TEST(Conversions, ScaledDecimalsAreExactAndTruncated) {
    struct Case {
        const char* text;
        int scale;
        int64_t value;
        bool aboveHalf;
    };
    // "25.175" at 100 gives exactly 2517.5, so the result is 2517 and not above half.
    // "0.29999999999999999999" at 1024 stays just under 307.2 and also gives 307.
    const Case cases[] = {
        {"2.35", 100, 235, false},     {"2.3", 100, 230, false},    {"25.175", 100, 2517, false},
        {"33.3", 100, 3330, false},    {"87.5", 100, 8750, false},  {"2.206", 100, 220, true},
        {"2.205", 100, 220, false},    {"0.3", 1024, 307, false},   {"0.2998046875", 1024, 307, false},
        {"1", 1024, 1024, false},      {"-0.3", 1024, -307, false}, {"0", 100, 0, false},
        {"1e-2", 100, 1, false},       {"2.2e0", 100, 220, false},  {"0.29999999999999999999", 1024, 307, false},
        {"655.359", 100, 65535, true}, {"00.50", 100, 50, false},
    };
    for (const Case& c : cases) {
        const ScaledDecimal read = ReadScaledDecimal(c.text, c.scale);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(read.fractionAboveHalf, c.aboveHalf) << c.text;
    }
    // "1e40" at 100 lies beyond int64_t. Every rejected text carries the floating-point error
    // message.
    for (const std::string bad : {"", "x", "1e40", "2,35"}) {
        try {
            ReadScaledDecimal(bad, 100);
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + bad + "' is not a valid floating point value");
        }
    }
}

// Each arrow's click reaches OnClick with its own button, in the order the clicks happen.
TEST(UpDown, EachArrowReportsItself) {
    UpDown control;
    control.resize(17, 24);
    std::vector<UpDownButton> pressed;
    control.OnClick = [&](UpDownButton b) { pressed.push_back(b); };
    control.Arrow(UpDownButton::Up)->click();
    control.Arrow(UpDownButton::Down)->click();
    control.Arrow(UpDownButton::Up)->click();
    EXPECT_EQ(pressed, (std::vector<UpDownButton>{UpDownButton::Up, UpDownButton::Down, UpDownButton::Up}));
}

}  // namespace
}  // namespace ui
