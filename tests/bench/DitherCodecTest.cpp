// The dither tables' text, bytes and random blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "link/HexText.h"
#include "tools/DitherCodec.h"

namespace vex {
namespace {

// Three lines of eight tokens give 24 tokens, one for each byte that DitherTextBytes fills.
constexpr const char* kTableText =
    "0x07,0xf8,0x69,0x1e,0xad,0x52,0xc3,0xb4,\n"
    "0xad,0x52,0xc3,0xb4,0x07,0xf8,0x69,0x1e,\n"
    "0xad,0x52,0x69,0x1e,0xc3,0xb4,0x07,0xf8,";

// Checks the round trip from text to bytes to table to upper-case lines and back to the same
// bytes, plus the table's first 16 entries.
TEST(DitherCodec, StartingTextParsesToRowsAndFormatsBackInUpperCase) {
    const DitherTable table = DitherTableFromBytes(DitherTextBytes(kTableText));
    const std::vector<uint8_t> red(table.begin(), table.begin() + 16);
    EXPECT_EQ(red, (std::vector<uint8_t>{0, 7, 15, 8, 6, 9, 1, 14, 10, 13, 5, 2, 12, 3, 11, 4}));
    EXPECT_EQ(DitherTableLine(table, 0), "0x07,0xF8,0x69,0x1E,0xAD,0x52,0xC3,0xB4,");
    EXPECT_EQ(DitherTableLine(table, 2), "0xAD,0x52,0x69,0x1E,0xC3,0xB4,0x07,0xF8,");
    // The upper-case output reads back as the same bytes.
    EXPECT_EQ(DitherTextBytes(DitherTableLine(table, 0) + DitherTableLine(table, 1) + DitherTableLine(table, 2)),
              DitherTableBytes(table));

    // The leading space is skipped. Each byte unpacks into four entries, so 0xE4 gives 0, 1, 2, 3,
    // which matches DitherSeqByteText below.
    const DitherSequence sequence = DitherSequenceFromBytes(DitherTextBytes(" 0xe4,0xa2,"));
    EXPECT_EQ(std::vector<uint8_t>(sequence.begin(), sequence.begin() + 8), (std::vector<uint8_t>{0, 1, 2, 3, 2, 0, 2, 2}));
    EXPECT_EQ(DitherSequenceLine(sequence, 0).substr(0, 10), "0xE4,0xA2,");
    EXPECT_EQ(DitherSequenceBytes(sequence)[0], 0xE4);
}

// Parsing never fails. A bad digit reads as 0, and a missing final digit reads as 0, so "0x1"
// gives 0x10. Bytes past the last token stay 0.
TEST(DitherCodec, TextBytesEdgeCases) {
    struct Case {
        const char* text;
        std::vector<uint8_t> first;  // the leading bytes; the rest must be 0
    };
    const Case cases[] = {
        {"0xG5,0x1f", {0x05, 0x1F}},   // a non-digit counts as 0
        {"0X1F,0xAb", {0x1F, 0xAB}},   // either case
        {"0x1", {0x10}},               // digits missing at the end read as 0
        {"x", {0x00}},
        {"", {}},                      // fewer than 24 tokens: 0 for the rest
    };
    for (const Case& c : cases) {
        const DitherBytes bytes = DitherTextBytes(c.text);
        std::vector<uint8_t> expected = c.first;
        expected.resize(kDitherBytes, 0);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << c.text;
    }
    // Tokens past the 24th change nothing.
    std::string text;
    // Twenty-four tokens fill every byte, so the tokens after them have nothing left to set.
    for (int i = 0; i < 24; ++i) text += "0x11,";
    EXPECT_EQ(DitherTextBytes(text + "0xFF,0xEE,"), DitherTextBytes(text));
}

TEST(DitherCodec, HexDigitTexts) {
    // HexDigitValue reads lower-case digits only, so "A" gives 0. HexDigitText keeps just the low
    // digit, so 17 gives "1".
    EXPECT_EQ(HexDigitValue("a"), 10);
    EXPECT_EQ(HexDigitValue("A"), 0);
    EXPECT_EQ(HexDigitText(10), "A");
    EXPECT_EQ(HexDigitText(17), "1");
    EXPECT_EQ(DitherSeqByteText(0, 1, 2, 3), "0xE4,");
    EXPECT_EQ(DitherSeqByteText(0, 0, 0, 0), "0x00,");
}

// The table holds all 24 orderings of 0 to 3 in lexicographic order, each once.
TEST(DitherCodec, PermutationsAreTheLexicographicOrderings) {
    const auto& perms = DitherPermutations();
    EXPECT_EQ(perms.front(), (std::array<uint8_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(perms[1], (std::array<uint8_t, 4>{0, 1, 3, 2}));
    EXPECT_EQ(perms.back(), (std::array<uint8_t, 4>{3, 2, 1, 0}));
    const std::set<std::array<uint8_t, 4>> distinct(perms.begin(), perms.end());
    EXPECT_EQ(distinct.size(), 24u);
}

// The generator returns 25, 26, and so on, which modulo 24 become 1, 2, and so on. The extra 24
// checks that draws are reduced. The eight-bit block takes draws 1 to 4 as its rows, and the
// six-bit block takes eight draws.
TEST(DitherCodec, RandomBlocksFromAScriptedGenerator) {
    // Draws 1, 2, ... modulo 24 pick permutations 1, 2, ...
    uint32_t counter = 0;
    const DitherNext next = [&] { return 24 + ++counter; };
    const DitherBlock eight = DitherRandomBlock(kDitherEightBits, next);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(eight[r], DitherPermutations()[r + 1]);

    counter = 0;
    const DitherBlock six = DitherRandomBlock(kDitherSixBits, next);
    // a = P1..P4, b = P5..P8: entry (r, i) = 4c + P(b_c)[r] with c = P(a_r)[i].
    const auto& p = DitherPermutations();
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) {
            const int c = p[1 + r][i];
            EXPECT_EQ(six[r][i], 4 * c + p[5 + c][r]) << r << "," << i;
        }
    }
}

// The shape rules must hold for any seed, including 0 and a large one. Each eight-bit row is a
// permutation, and each six-bit row uses four distinct high parts, with all of 0 to 15 appearing.
TEST(DitherCodec, SeededRandomBlocksKeepTheirShape) {
    for (uint32_t seed : {0u, 1u, 1700000000u}) {
        const DitherNext next = SeededDitherGenerator(seed);
        const DitherBlock eight = DitherRandomBlock(kDitherEightBits, next);
        for (const auto& row : eight) {
            EXPECT_EQ(std::set<uint8_t>(row.begin(), row.end()), (std::set<uint8_t>{0, 1, 2, 3}));
        }
        const DitherBlock six = DitherRandomBlock(kDitherSixBits, next);
        std::set<uint8_t> all;
        for (const auto& row : six) {
            std::set<int> highs;
            for (uint8_t e : row) {
                highs.insert(e / 4);
                all.insert(e);
            }
            EXPECT_EQ(highs.size(), 4u);
        }
        EXPECT_EQ(all.size(), 16u);  // each of 0-15 once
    }
    // The same seed gives the same draws.
    EXPECT_EQ(SeededDitherGenerator(42)(), SeededDitherGenerator(42)());
}

}  // namespace
}  // namespace vex
