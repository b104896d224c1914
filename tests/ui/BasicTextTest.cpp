/*
 * Checks the text and colour helpers: Str's number formatting, Int's flooring, conversion between
 * packed colour integers and QColor, and the translation of pipe-separated Windows file filters
 * into Qt name filters.
 */
#include "ui/BasicText.h"

#include <gtest/gtest.h>

#include "ui/Colors.h"
#include "ui/FileFilter.h"

namespace ui {
namespace {

// Non-negative numbers get a blank before them; fractions drop the zero before the point, negative
// zero prints as zero, doubles show up to 15 significant digits and floats 7, and very large or
// small values switch to E notation with a signed two-digit exponent.
TEST(UiBasicTextTest, StrPutsABlankWhereTheSignWouldBe) {
    EXPECT_EQ(Str(30), " 30");
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(-7), "-7");
    EXPECT_EQ(Str(4000000000u), " 4000000000");
    EXPECT_EQ(Str(2.5), " 2.5");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(-0.25), "-.25");
    EXPECT_EQ(Str(-0.0), " 0");
    EXPECT_EQ(Str(1.0 / 3), " .333333333333333");
    EXPECT_EQ(Str(1.0f / 3), " .3333333");
    EXPECT_EQ(Str(1e20), " 1E+20");
    EXPECT_EQ(Str(-1.5e-7), "-1.5E-07");
}

// Rounds toward negative infinity, so -2.5 gives -3 where truncation would give -2.
TEST(UiBasicTextTest, IntFloors) {
    EXPECT_EQ(Int(2.7), 2);
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Int(-3.0), -3);
}

// The lowest byte is red and the third byte blue; the top byte is dropped, and ToBgr packs a
// QColor back in that same order.
TEST(UiBasicTextTest, StoredColoursAreBlueGreenRed) {
    EXPECT_EQ(ToQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(ToQColor(color::SkyBlue), QColor(166, 202, 240));
    EXPECT_EQ(ToQColor(0xFF0080FF), QColor(255, 128, 0));  // high byte ignored
    EXPECT_EQ(ToBgr(QColor(0xEB, 0xFF, 0xFF)), 0xFFFFEBu);
    EXPECT_EQ(ToBgr(ToQColor(0xA6A6A6)), 0xA6A6A6u);
}

// A missing description takes the pattern's text, a description with no pattern is dropped, and
// only letters outside an existing bracket class such as [a-f] become two-case classes.
TEST(UiBasicTextTest, WindowsFileFiltersBecomeQtNameFilters) {
    // Descriptions kept whole; letters match in either case; "*.*" is every file.
    EXPECT_EQ(QtNameFilters("Text files (*.txt)|*.txt|All files|*.*"),
              (std::vector<std::string>{"Text files (*.txt) (*.[tT][xX][tT])", "All files (*)"}));
    EXPECT_EQ(QtNameFilters("Dumps|*.txt; *.dmp|Images|*.b1n;*_[a-f].HEX"),
              (std::vector<std::string>{"Dumps (*.[tT][xX][tT] *.[dD][mM][pP])",
                                        "Images (*.[bB]1[nN] *_[a-f].[hH][eE][xX])"}));
    EXPECT_EQ(QtNameFilters("|*.bin"), std::vector<std::string>{"*.bin (*.[bB][iI][nN])"});
    EXPECT_TRUE(QtNameFilters("").empty());
    EXPECT_EQ(QtNameFilters("Hex|*.hex|Dangling"), std::vector<std::string>{"Hex (*.[hH][eE][xX])"});
    EXPECT_TRUE(QtNameFilters("No patterns|").empty());
}

}  // namespace
}  // namespace ui
