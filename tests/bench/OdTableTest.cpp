// The overdrive table without widgets: its two file formats byte for byte,
// the readers' tolerance, the colour bands, the commit rule and the rules of
// the ratio, step and adjust edits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/DefaultPaths.h"
#include "tools/OdTable.h"
#include "device/OdWrites.h"

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace od_table_test {

using namespace vex;

// Builds the runs of '=' that make up the rule lines of the expected headers.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// The gray-level line that both formats share: 33 levels in steps of 8, with 255 in place of 256
// as the last. In both headers it is followed by "//" and 197 '='.
const std::string kLevels =
    "//(000) (008) (016) (024) (032) (040) (048) (056) (064) (072) (080) (088) (096) (104) (112) (120) (128) (136) "
    "(144) (152) (160) (168) (176) (184) (192) (200) (208) (216) (224) (232) (240) (248) (255)\n";

// A table whose value number k is 7k folded into a signed byte.
OdValues Ramp() {
    OdValues values{};
    // Because 7 is odd, k = 0..255 gives each byte value exactly once. The round trips therefore
    // carry every signed byte through both writers and readers. For example, k = 19 gives 133,
    // which folds to -123.
    for (int k = 0; k < kOdCells; ++k) values[size_t(k)] = static_cast<int8_t>(static_cast<uint8_t>(k * 7));
    return values;
}

TEST(OdTable, HexExportByteForByte) {
    OdValues values{};
    // Cell (1,1) opens the first data line and (33,33) closes the last. -1 must export as 0xff and
    // -128 as 0x80, the byte's two's-complement form.
    values[size_t(OdAt(1, 1))] = -1;
    values[size_t(OdAt(1, 2))] = 5;
    values[size_t(OdAt(33, 33))] = -128;
    const std::string text = OdHexFileText(values);
    // The hex header has five lines: 54 '=', the title, "//" with 61 '=', the level line, and "//"
    // with 197 '='.
    const std::string header = Repeat('=', 54) + "\n" +
                               "//============== RTC_Table (256 Gray Level)  ==================\n" + "//" +
                               Repeat('=', 61) + "\n" + kLevels + "//" + Repeat('=', 197) + "\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    // A line is two spaces, then 33 cells of "0x.." each followed by a comma, with a blank before
    // every cell after the first. The row label comes last.
    std::string first = "  0xff, 0x05,";
    for (int c = 3; c <= 33; ++c) first += " 0x00,";
    first += "// ( 000 )\n";
    EXPECT_EQ(text.substr(header.size(), first.size()), first);
    const std::string last = " 0x00, 0x80,// ( 255 )\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // Every cell has a fixed width, so all 33 lines are as long as the first.
    EXPECT_EQ(text.size(), header.size() + 33 * first.size());
    // Row labels step by 8 like the levels, so 248 labels the second-to-last line and 255 the
    // last.
    EXPECT_NE(text.find("// ( 248 )\n"), std::string::npos);
}

TEST(OdTable, DecExportByteForByte) {
    OdValues values{};
    values[size_t(OdAt(1, 1))] = 5;
    values[size_t(OdAt(1, 2))] = -128;
    values[size_t(OdAt(1, 3))] = 300;  // files keep the low 8 bits: 44
    const std::string text = OdDecFileText(values);
    // The decimal header is only the level line and the closing rule, without the three title
    // lines of the hex format.
    const std::string header = kLevels + "//" + Repeat('=', 197) + "\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    // After one leading space, each value is right-aligned in five columns and followed by a
    // comma. 300 keeps its low byte, 44.
    std::string first = " " + std::string("    5,") + " -128,   44,";
    for (int c = 4; c <= 33; ++c) first += "    0,";
    first += "// ( 000 )\n";
    EXPECT_EQ(text.substr(header.size(), first.size()), first);
    EXPECT_EQ(text.size(), header.size() + 33 * first.size());
}

TEST(OdTable, HighHexValuesLoadNegativeAndExportSigned) {
    // This line holds no "0x" pair, so the first value read comes from the first cell. The cells
    // use an upper-case X, which the reader also accepts.
    std::string text = "header 0 x nothing\n";
    // These are 128 cells from 0x80 to 0xFF, which load as -128 up to -1.
    for (int v = 0x80; v <= 0xFF; ++v) {
        char cell[8];
        std::snprintf(cell, sizeof cell, " 0X%02X,", v);
        text += cell;
    }
    OdValues values{};
    OdParseHexText(text, values);
    EXPECT_EQ(values[0], -128);
    EXPECT_EQ(values[127], -1);
    EXPECT_EQ(values[128], 0) << "fewer values leave the rest zero";
    const std::string dec = OdDecFileText(values);
    // In decimal, -128 takes all five columns after the leading space, giving "  -128," at the
    // start of the first data line.
    EXPECT_NE(dec.find("\n  -128,", 0), std::string::npos);
}

TEST(OdTable, RoundTripsOfBothFormats) {
    const OdValues ramp = Ramp();
    OdValues fromHex{};
    OdParseHexText(OdHexFileText(ramp), fromHex);
    EXPECT_EQ(fromHex, ramp);
    OdValues fromDec{};
    OdParseDecText(OdDecFileText(ramp), fromDec);
    EXPECT_EQ(fromDec, ramp);
}

TEST(OdTable, ReadersToleranceAndLimits) {
    OdValues values{};
    // A non-hex digit counts 0; a pair cut off by the end is no value.
    OdParseHexText("0xg1 0x1z 0x7", values);
    EXPECT_EQ(values[0], 0x01);
    EXPECT_EQ(values[1], 0x10);
    EXPECT_EQ(values[2], 0);
    // A field that is no number gives 0; more than 1089 values are ignored.
    values.fill(9);
    std::string dec = "  abc,   -7, 1000,";
    for (int k = 0; k < 2000; ++k) dec += "    1,";
    // "abc" gives 0, 1000 keeps its low byte 232, which is -24 as a signed byte, and the 2000
    // trailing ones stop at the last of the kOdCells cells.
    OdParseDecText(dec, values);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], -7);
    EXPECT_EQ(values[2], static_cast<int8_t>(1000 & 0xFF));
    EXPECT_EQ(values[kOdCells - 1], 1);

    // The extension is matched without regard to case or to the directory part.
    EXPECT_EQ(OdFileKindOf("/a/b.TXT"), OdFileKind::Hex);
    EXPECT_EQ(OdFileKindOf("table.Dec"), OdFileKind::Dec);
    EXPECT_EQ(OdFileKindOf("table.csv"), OdFileKind::None);
    EXPECT_FALSE(OdReadHexFile("/nonexistent/od.txt", values));
}

TEST(OdTable, LeadingNumberOfCellTexts) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"12", 12}, {" -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"-", 0}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // Leading blanks are skipped, a sign is taken, and trailing text is ignored. No digits at all
    // gives 0, and out-of-range numbers saturate at the int32 limits.
    for (const auto& [text, value] : cases) EXPECT_EQ(OdLeadingNumber(text), value) << text;
}

TEST(OdTable, BandsSpreadOverTheMagnitudes) {
    OdValues values{};
    values[5] = -60;
    values[6] = 25;
    OdBands bands;
    bands.colors = kOdDefaultColors;
    // The largest magnitude, 60 from -60, is cut into six bands of width 10. Each band covers
    // (lower, upper].
    OdComputeBands(values, bands);
    EXPECT_EQ(bands.lower, (std::array<int32_t, 6>{0, 10, 20, 30, 40, 50}));
    EXPECT_EQ(bands.upper, (std::array<int32_t, 6>{10, 20, 30, 40, 50, 60}));
    // 0 is in no band because each band excludes its lower bound. 10 falls in band 0, and 11 falls
    // in band 1.
    EXPECT_EQ(OdCellFill(bands, 0, false), kOdBaseFill) << "0 lies in no band";
    EXPECT_EQ(OdCellFill(bands, 0, true), kOdDiagonalFill);
    EXPECT_EQ(OdCellFill(bands, -60, false), 0x0000FFu);
    EXPECT_EQ(OdCellFill(bands, 10, false), kOdDefaultColors[0]);
    // With the diagonal flag set, a band colour still beats the diagonal fill. The diagonal fill
    // only shows for values in no band.
    EXPECT_EQ(OdCellFill(bands, 11, true), kOdDefaultColors[1]);
    // Overlapping bands: the later one wins.
    bands.upper[0] = 60;
    // Widening band 0 to 60 makes 15 fall in bands 0 and 1, and band 1's colour is returned.
    EXPECT_EQ(OdCellFill(bands, 15, false), kOdDefaultColors[1]);
}

TEST(OdTable, CommitRule) {
    struct Case {
        int row, column;
        int32_t typed;
        bool correct;
        int32_t stored;
    };
    // With correct set, cells above the diagonal (row < column) store minus the magnitude, cells
    // below it store plus the magnitude, and diagonal cells store 0. Without correct, the typed
    // value is stored as is.
    const Case cases[] = {
        {1, 2, 5, true, -5},  {1, 2, -5, true, -5}, {1, 2, 5, false, 5},  {2, 1, -5, true, 5},
        {2, 1, 5, true, 5},   {2, 1, -5, false, -5}, {3, 3, 9, true, 0},  {3, 3, 9, false, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OdCommittedValue(c.row, c.column, c.typed, c.correct), c.stored)
            << c.row << "," << c.column << " " << c.typed << " correct " << c.correct;
    }
}

TEST(OdTable, RatioStepAndAdjustRules) {
    // The cases fit value times ratio over 100, truncated toward zero. For example, -7·150/100 =
    // -10.5 gives -10, and 7·150/100 = 10.5 gives 10.
    EXPECT_EQ(OdScaled(-7, 150), -10);
    EXPECT_EQ(OdScaled(7, 150), 10);
    EXPECT_EQ(OdScaled(-100, 11), -11);
    EXPECT_EQ(OdRatioRefusal(""), "You should enter one Integer number first");
    EXPECT_EQ(OdRatioRefusal("9"), "You should enter the ratio number between 10 ~ 10000");
    EXPECT_EQ(OdRatioRefusal("10001"), "You should enter the ratio number between 10 ~ 10000");
    // An accepted ratio yields no refusal, and 10 and 10000 themselves are in range.
    EXPECT_FALSE(OdRatioRefusal("10000"));

    std::array<int32_t, kOdCells> marks{};
    OdValues values{};
    marks[size_t(OdAt(1, 2))] = 1;
    marks[size_t(OdAt(1, 3))] = 1;
    values[size_t(OdAt(1, 2))] = -3;
    values[size_t(OdAt(1, 3))] = -2;
    std::vector<int> changed;
    // The step goes through the marked cells in turn. Above the diagonal, (1,2) goes from -3 to 0,
    // but (1,3) would go from -2 to 1, above 0. The step stops there, and the first change is not
    // undone.
    EXPECT_EQ(OdApplyStep(values, marks, 3, &changed), "Some data > 0,can't be adjusted");
    EXPECT_EQ(values[size_t(OdAt(1, 2))], 0) << "changed before the stop";
    EXPECT_EQ(values[size_t(OdAt(1, 3))], -2);
    EXPECT_EQ(changed, std::vector<int>{OdAt(1, 2)});
    marks.fill(0);
    marks[size_t(OdAt(2, 1))] = 1;
    // Below the diagonal the value must not drop under 0: (2,1) holds 0 and a step of -1 is
    // refused. A null change list is allowed.
    EXPECT_EQ(OdApplyStep(values, marks, -1, nullptr), "Some data < 0,can't be adjusted");

    // The arrows move by 8. Previous may rise to equal current (240 to 248) but not past it, and
    // it cannot go below 0.
    EXPECT_EQ(OdPreviousArrow(240, 248, true), 248);
    EXPECT_FALSE(OdPreviousArrow(248, 248, true));
    EXPECT_FALSE(OdPreviousArrow(0, 8, false));
    // Current may reach 256 but not 264. Current also cannot drop below previous: 8 would become
    // 0, under a previous of 8.
    EXPECT_EQ(OdCurrentArrow(248, 0, true), 256);
    EXPECT_FALSE(OdCurrentArrow(256, 0, true));
    EXPECT_FALSE(OdCurrentArrow(8, 8, false));
    // Adjusted_P must stay at most 0, so -1 + 2 is refused. Adjusted_C must stay at least 0, so 1
    // - 2 is refused.
    EXPECT_EQ(OdAdjustedPArrow(-2, 2, true), 0);
    EXPECT_FALSE(OdAdjustedPArrow(-1, 2, true));
    EXPECT_EQ(OdAdjustedCArrow(2, 2, false), 0);
    EXPECT_FALSE(OdAdjustedCArrow(1, 2, false));

    // 255 is accepted as an end even though it is not a multiple of 8. The cell returned for
    // 248..255 is row 32, column 33.
    const OdAdjustCheck corner = OdCheckAdjust(248, 255, -1, 1);
    ASSERT_TRUE(corner.cell);
    EXPECT_EQ(corner.cell->row, 32);
    EXPECT_EQ(corner.cell->column, 33);
    EXPECT_EQ(OdCheckAdjust(8, 0, 0, 0).refusal, "Previous's data should smaller than Current's data ");
    EXPECT_EQ(OdCheckAdjust(4, 8, 0, 0).refusal, "The number of Previous or current should be 8 times");
    EXPECT_EQ(OdCheckAdjust(-8, 8, 0, 0).refusal, "you have inputed row or col not in 0~255");
    EXPECT_EQ(OdCheckAdjust(8, 264, 0, 0).refusal, "you have inputed row or col not in 0~255");
    EXPECT_EQ(OdCheckAdjust(0, 8, 1, 0).refusal, "Adjusted_P should be zero or a minus number");
    EXPECT_EQ(OdCheckAdjust(0, 8, 0, -1).refusal, "Adjusted_C should be zero or a positive number");
}

TEST(OdTable, PageRegisterAndDefaultPaths) {
    // Only 6 among the arguments tried gives 0xA0; 1 and 9 both give 0x9F.
    EXPECT_EQ(ODPageRegister(6), 0xA0);
    EXPECT_EQ(ODPageRegister(1), 0x9F);
    EXPECT_EQ(ODPageRegister(9), 0x9F);
    // The kind chosen selects the file name that is joined to the given directory.
    EXPECT_EQ(GetDefaultFilePath("txt", "/opt/bench"), "/opt/bench/RTC_OD_Table.txt");
    EXPECT_EQ(GetDefaultFilePath("dec", "/opt/bench"), "/opt/bench/RTC_OD_Table.dec");
    EXPECT_EQ(GetDefaultFilePath("chm", "/opt/bench"), "/opt/bench/BenchDesk Help.chm");
}

}  // namespace od_table_test
