// The compare of two read-all dumps on small hand-made dumps: the line texts
// of plain registers, port items and banked items, the options, the filter
// lists, line ends, and damaged input; then the parsers of the lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/DumpCompare.h"
#include "link/HexText.h"

namespace {

using vex::CompareLine;
using vex::DumpCompareOptions;
using vex::DumpCompareOutcome;
using vex::DumpCompareResult;

// A dump in the read-all format, written line by line with LF; Crlf() gives
// the same text as the program writes it.
class Dump {
public:
    // Writes the header line, with the slot as two lowercase hex digits. For example, slot 10
    // gives "_ScalerType 0x0a#".
    explicit Dump(int slot) {
        char text[32];
        std::snprintf(text, sizeof text, "_ScalerType 0x%02x#", slot);
        Line(text);
    }
    // Gives a line like "_0x05:0x3c"; the 16-byte buffer holds the twelve characters for any
    // byte-sized reg and value.
    Dump& Reg(int reg, int value) {
        char text[16];
        std::snprintf(text, sizeof text, "_0x%02x:0x%02x", reg, value);
        return Line(text);
    }
    // An index register line and the data register's list.
    Dump& Port(int indexReg, const std::vector<int>& values) {
        // The index register is written as 0, and the data register at indexReg + 1 gets the list.
        // For example, Port(0x24, {1,2}) gives "_0x24:0x00" and then "_0x25:0x01,0x02"; an empty
        // list leaves "_0x25:" alone.
        Reg(indexReg, 0);
        char text[16];
        std::snprintf(text, sizeof text, "_0x%02x:", indexReg + 1);
        std::string line = text;
        for (size_t i = 0; i < values.size(); ++i) {
            std::snprintf(text, sizeof text, "%s0x%02x", i > 0 ? "," : "", values[i]);
            line += text;
        }
        return Line(line);
    }
    // Page numbers are written in decimal here, as "_Page16)", whereas the compare names them in
    // hex.
    Dump& Page(int page) { return Line("_Page" + std::to_string(page) + ")"); }
    Dump& Pages(int first, int last) {
        for (int p = first; p <= last; ++p) Page(p);
        return *this;
    }
    Dump& Glo() { return Line("_Glo)"); }
    Dump& Line(const std::string& line) {
        text_ += line + "\n";
        return *this;
    }
    std::string Lf() const { return text_; }
    // Turns each LF into CRLF; the test with mixed line ends checks that both forms read the same.
    std::string Crlf() const {
        std::string out;
        for (const char c : text_) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    }

private:
    std::string text_;
};

// The options are built in the order list-different, then filter. With both true, only the
// differing lines are listed, and the listed registers are dropped.
DumpCompareResult Compare(const std::string& backup, const std::string& current, bool listDifferent = true,
                          bool filter = true) {
    std::istringstream b(backup);
    std::istringstream c(current);
    return vex::CompareReadAllDumps(b, c, DumpCompareOptions{listDifferent, filter});
}

std::vector<std::string> LineTexts(const DumpCompareResult& result) {
    std::vector<std::string> texts;
    for (const CompareLine& line : result.lines) texts.push_back(line.text);
    return texts;
}

std::vector<int> Filled(int count, int value) { return std::vector<int>(static_cast<size_t>(count), value); }

// A 6695HF (slot 10) dump with a plain register, a port on the non-paged
// run, a port on page 2 and the banked port on page 7; `changed` alters one
// value in each of the four.
std::string SeventeenPageDump(bool changed) {
    std::vector<int> port25 = {0x01, 0x02, 0x03, 0x04};
    std::vector<int> portC4 = Filled(68, 0x12);
    // The banked list has 24 + 26 + 144 + 1 = 195 items. These are the lengths of banks 0 to 3, so
    // item 193, at 24 + 26 + 0x8F, is named bank 2, index 0x8F.
    std::vector<int> banked = Filled(24 + 26 + 144 + 1, 0x00);
    if (changed) {
        port25[2] = 0x13;
        portC4[5] = 0x13;
        banked[24 + 26 + 0x8F] = 0x01;
    }
    // 0x05, the 0x24 port and 0x28 come before any "_Page" line, on the non-paged run; the "_Page"
    // lines run from 0 to 16, which makes seventeen pages.
    return Dump(10)
        .Reg(0x05, changed ? 0x3D : 0x3C)
        .Port(0x24, port25)
        .Reg(0x28, 0x77)
        .Pages(0, 1)
        .Page(2)
        .Port(0xC3, portC4)
        .Pages(3, 6)
        .Page(7)
        .Port(0xC9, banked)
        .Pages(8, 16)
        .Crlf();
}

TEST(DumpCompare, IdenticalDumpsListOnlyNoDifferenceContent) {
    const std::string dump = SeventeenPageDump(false);
    const DumpCompareResult result = Compare(dump, dump);
    // The model slot comes from the header line, and with nothing differing a single text line
    // stands in for the list.
    EXPECT_EQ(result.outcome, DumpCompareOutcome::Compared);
    EXPECT_EQ(result.modelSlot, 10);
    EXPECT_EQ(LineTexts(result), std::vector<std::string>{"No Difference Content"});
    EXPECT_FALSE(result.lines[0].differs);
    EXPECT_EQ(result.differences, 0);
}

TEST(DumpCompare, IdenticalDumpsWithEveryLineListedMarkNothing) {
    const std::string dump = SeventeenPageDump(false);
    const DumpCompareResult result = Compare(dump, dump, false);
    // 0x05, 0x24, four items of 0x25, 0x28, 0xC3, 68 items of 0xC4, 0xC9
    // and the 195 banked items.
    EXPECT_EQ(result.lines.size(), 1u + 1 + 4 + 1 + 1 + 68 + 1 + 195);
    for (const CompareLine& line : result.lines) EXPECT_FALSE(line.differs) << line.text;
    EXPECT_EQ(result.differences, 0);
}

TEST(DumpCompare, DifferencesGiveExactlyTheirLines) {
    const DumpCompareResult result = Compare(SeventeenPageDump(false), SeventeenPageDump(true));
    // The columns are the name, the backup value, then the current value. The non-paged run is
    // named "Glo", page 2 "Pg2", and the banked port takes the data register 0xCA with its bank
    // and index.
    EXPECT_EQ(LineTexts(result), (std::vector<std::string>{
                                 "Glo_0x05      0x3C   0x3D",
                                 "Glo_0x25_02   0x03   0x13",
                                 "Pg2_0xC4_05   0x12   0x13",
                                 "P7_CA_P2_8F   0x00   0x01",
                             }));
    for (const CompareLine& line : result.lines) EXPECT_TRUE(line.differs);
    EXPECT_EQ(result.differences, 4);
}

TEST(DumpCompare, EveryLineListedIndentsLaterItemsAndTicksTheDifferences) {
    const DumpCompareResult result = Compare(SeventeenPageDump(false), SeventeenPageDump(true), false);
    const std::vector<std::string> texts = LineTexts(result);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0], "Glo_0x05      0x3C   0x3D");
    EXPECT_EQ(texts[1], "Glo_0x24      0x00   0x00");
    EXPECT_EQ(texts[2], "Glo_0x25_00   0x01   0x01");
    EXPECT_EQ(texts[3], "        _01   0x02   0x02");
    EXPECT_EQ(texts[4], "        _02   0x03   0x13");
    EXPECT_EQ(texts[7], "Pg2_0xC3      0x00   0x00");
    int ticked = 0;
    for (const CompareLine& line : result.lines) ticked += line.differs ? 1 : 0;
    EXPECT_EQ(ticked, 4);
    EXPECT_EQ(result.differences, 4);
}

TEST(DumpCompare, DifferentModelsAreRefused) {
    // Slots 9 and 10 in the headers stop the compare before any register is read.
    const DumpCompareResult result = Compare(Dump(9).Reg(0x05, 1).Crlf(), Dump(10).Reg(0x05, 2).Crlf());
    EXPECT_EQ(result.outcome, DumpCompareOutcome::DifferentModels);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(vex::DumpCompareMessage(result.outcome), "You can't compare two different Scaler type");
}

// Registers of a 6670W dump (slot 0) that differ, with and without the
// filter: counter 0 covers the non-paged run and "_Glo)", counter 8 page 7.
TEST(DumpCompare, TheFilterDropsExactlyTheListedRegisters) {
    const auto dump = [](int value) {
        return Dump(0)
            .Reg(0x44, value)  // listed for counter 0
            .Reg(0x47, value)
            .Pages(0, 6)
            .Page(7)
            .Reg(0xA2, value)  // listed for counter 8
            .Reg(0xA4, value)
            .Glo()
            .Reg(0xF6, value)  // counter 0 again
            .Reg(0xF7, value)
            .Crlf();
    };
    // 0x44, 0xA2 and 0xF6 are on the lists and are dropped. The other three differing registers
    // are kept, and differences counts only what is listed.
    const DumpCompareResult filtered = Compare(dump(1), dump(2), true, true);
    EXPECT_EQ(LineTexts(filtered), (std::vector<std::string>{
                                   "Glo_0x47      0x01   0x02",
                                   "Pg7_0xA4      0x01   0x02",
                                   "Glo_0xF7      0x01   0x02",
                               }));
    EXPECT_EQ(filtered.differences, 3);
    const DumpCompareResult all = Compare(dump(1), dump(2), true, false);
    EXPECT_EQ(all.lines.size(), 6u);
    EXPECT_EQ(all.differences, 6);
}

TEST(DumpCompare, FilterListsPerSlotAndCounter) {
    struct Case {
        int reg;
        int slot;
        int counter;
        bool filtered;
    };
    const Case cases[] = {
        {0x44, 0, 0, true},   {0xE9, 7, 0, true},   {0xE4, 7, 0, false},  {0xE0, 0, 8, true},
        {0xA0, 6, 7, true},   {0xA0, 8, 7, false},  // slot 8 has no list
        {0x08, 9, 0, false},  {0x08, 10, 0, true},  {0x9F, 11, 0, true},  {0xC0, 9, 5, true},
        {0xAB, 10, 2, true},  {0xAB, 9, 2, false},  {0xF3, 9, 13, true},  {0xF3, 10, 13, false},
        {0xA0, 10, 17, true}, {0xA0, 9, 17, false},  // past slot 9's thirteen pages
        {0xA0, 0, 9, false},  {0xA0, 10, 18, false}, {0xA0, 10, -1, false}, {0x05, 12, 0, false},
    };
    for (const Case& c : cases) {
        // The counter is the page counter of the walk; -1, 18 and page 17 on slot 9 are outside a
        // model's pages and give false.
        EXPECT_EQ(vex::IsFilteredReg(c.reg, c.slot, c.counter), c.filtered)
            << std::hex << "reg " << c.reg << " slot " << c.slot << " counter " << c.counter;
    }
}

TEST(DumpCompare, CrLfAndLfDumpsCompareTheSame) {
    const auto dump = [](bool changed) {
        return Dump(10).Reg(0x05, changed ? 7 : 6).Port(0x24, {1, 2, changed ? 4 : 3}).Pages(0, 7).Reg(0xA4, 9);
    };
    const DumpCompareResult crlf = Compare(dump(false).Crlf(), dump(true).Crlf());
    const DumpCompareResult lf = Compare(dump(false).Lf(), dump(true).Lf());
    const DumpCompareResult mixed = Compare(dump(false).Crlf(), dump(true).Lf());
    // Only 0x05 and the third 0x25 item differ, since 0xA4 is the same on both sides.
    ASSERT_EQ(crlf.lines.size(), 2u);
    EXPECT_EQ(LineTexts(lf), LineTexts(crlf));
    EXPECT_EQ(LineTexts(mixed), LineTexts(crlf));
    // Mixed line ends in the two files do not count as a layout difference.
    EXPECT_FALSE(mixed.layoutDiffers);
}

TEST(DumpCompare, PageNamesRunToPg10) {
    Dump backup(10);
    Dump current(10);
    for (int page = 0; page <= 16; ++page) {
        backup.Page(page).Reg(0xA4, 0);
        current.Page(page).Reg(0xA4, 1);
    }
    const DumpCompareResult result = Compare(backup.Crlf(), current.Crlf(), true, false);
    const std::vector<std::string> texts = LineTexts(result);
    ASSERT_EQ(texts.size(), 17u);
    // Page numbers are named in hex, so page 10 is "PgA" and page 16 is "Pg10". The four-character
    // name does not shorten the gap, so its value columns sit one place to the right.
    EXPECT_EQ(texts[0], "Pg0_0xA4      0x00   0x01");
    EXPECT_EQ(texts[9], "Pg9_0xA4      0x00   0x01");
    EXPECT_EQ(texts[10], "PgA_0xA4      0x00   0x01");
    EXPECT_EQ(texts[15], "PgF_0xA4      0x00   0x01");
    EXPECT_EQ(texts[16], "Pg10_0xA4      0x00   0x01");
    // The parser reads "Pg10" back as hex, which is page 16.
    const std::optional<vex::ParsedCompareLine> parsed = vex::ParseCompareLine(texts, 16);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->page, 16);
}

// The banked list's banks end after the family's lengths.
TEST(DumpCompare, BankedItemsAreNamedByBankAndIndex) {
    struct Case {
        int slot;
        std::string lastOfBank0;
        std::string firstOfBank1;
    };
    const Case cases[] = {
        {9, "P7_CA_P0_16   0x00   0x00", "P7_CA_P1_00   0x00   0x00"},
        {10, "P7_CA_P0_17   0x00   0x00", "P7_CA_P1_00   0x00   0x00"},
        {3, "GLO_E7_P0_16  0x00   0x00", "GLO_E7_P1_00  0x00   0x00"},
    };
    for (const Case& c : cases) {
        Dump dump(c.slot);
        if (c.slot == 3) {
            dump.Port(0xE6, Filled(191, 0));  // the 6650K's non-paged run
        } else {
            dump.Pages(0, 6).Page(7).Port(0xC9, Filled(c.slot == 9 ? 194 : 195, 0));
        }
        const DumpCompareResult result = Compare(dump.Crlf(), dump.Crlf(), false, false);
        const std::vector<std::string> texts = LineTexts(result);
        // The index register's line, then the banked items.
        const size_t bank0 = c.slot == 9 ? 23 : c.slot == 10 ? 24 : 23;
        ASSERT_GT(texts.size(), bank0 + 1) << c.slot;
        EXPECT_EQ(texts[bank0], c.lastOfBank0) << c.slot;
        EXPECT_EQ(texts[bank0 + 1], c.firstOfBank1) << c.slot;
        // The last item opens bank 3. Slot 3's name "GLO_E7" is one character longer than "P7_CA",
        // so one fewer space follows it.
        EXPECT_EQ(texts.back().substr(0, c.slot == 3 ? 12 : 11), c.slot == 3 ? "GLO_E7_P3_00" : "P7_CA_P3_00")
            << c.slot;
    }
}

TEST(DumpCompare, APortOfLengthZeroGivesNoLine) {
    // 0x5C is a port of length 0 on the 6660F (slot 2).
    const std::string dump = Dump(2).Reg(0x5A, 1).Port(0x5C, {}).Reg(0x5E, 2).Crlf();
    const DumpCompareResult result = Compare(dump, dump, false, false);
    EXPECT_EQ(LineTexts(result), (std::vector<std::string>{
                                 "Glo_0x5A      0x01   0x01",
                                 "Glo_0x5C      0x00   0x00",
                                 "Glo_0x5E      0x02   0x02",
                             }));
}

TEST(DumpCompare, DamagedDumpsGiveABoundedResultOrAMessage) {
    const std::string good = SeventeenPageDump(false);

    // The current dump cut off early: everything after its end reads
    // as zeros, and the walk says the layouts differ.
    const DumpCompareResult truncated = Compare(good, good.substr(0, 100), true, false);
    EXPECT_EQ(truncated.outcome, DumpCompareOutcome::Compared);
    EXPECT_TRUE(truncated.layoutDiffers);
    EXPECT_GT(truncated.differences, 0);

    // Non-hex digits count as 0.
    const DumpCompareResult garbled =
        Compare(Dump(10).Reg(0x05, 0x30).Crlf(), Dump(10).Line("_0x05:0xZ3").Crlf(), true, false);
    EXPECT_EQ(LineTexts(garbled), std::vector<std::string>{"Glo_0x05      0x30   0x03"});

    // More "_Page" lines than any model has pages.
    Dump tooMany(10);
    // 41 page lines, 0 to 40, give a refusal with a message rather than a list.
    tooMany.Pages(0, 40).Reg(0xA4, 1);
    const DumpCompareResult pages = Compare(tooMany.Crlf(), tooMany.Crlf());
    EXPECT_EQ(pages.outcome, DumpCompareOutcome::TooManyPages);
    EXPECT_TRUE(pages.lines.empty());
    EXPECT_FALSE(vex::DumpCompareMessage(pages.outcome).empty());

    // Files that are no dumps at all, and empty files.
    EXPECT_EQ(Compare("hello, world:\n", "hello, world:\n").outcome, DumpCompareOutcome::NoHeader);
    EXPECT_EQ(Compare("", "").outcome, DumpCompareOutcome::NoHeader);

    // A long list of empty values stays a list of lines, one per value.
    const std::string commas = Dump(10).Line("_0x25:" + std::string(5000, ',')).Crlf();
    const DumpCompareResult many = Compare(commas, commas, false, false);
    EXPECT_EQ(many.outcome, DumpCompareOutcome::Compared);
    EXPECT_EQ(many.lines.size(), 5000u);
}

TEST(DumpCompare, ModelNamesOfTheSlots) {
    const std::pair<int, const char*> cases[] = {
        {0, "6670W"},  {1, "6680F/6681W"}, {2, "6660F"}, {3, "6650K"},   {4, "6630P"},   {5, "6640K"},
        {6, "6610A"},  {7, "6620K/6620M"}, {9, "6690F"}, {10, "6695HF"}, {11, "6650KR"}, {8, "6695HF"},
        {12, "6695HF"}, {-1, "6695HF"},
    };
    for (const auto& [slot, name] : cases) EXPECT_EQ(vex::ShowDumpModel(slot), name) << slot;
}

TEST(CompareLines, ParseCompareLineReadsPageRegisterIndexAndBackup) {
    const std::vector<std::string> lines = {
        "Glo_0x05      0x3C   0x3D",  // 0
        "Pg2_0xC4_00   0x12   0x13",  // 1
        "        _01   0x14   0x13",  // 2
        "        _02   0x15   0x13",  // 3
        "PgC_0xB9_05   0x07   0x08",  // 4
        "No Difference Content",      // 5
        "        _09   0x01   0x02",  // 6: its list's first line is not 9 lines up
    };
    struct Case {
        size_t at;
        int page;
        bool global;
        int reg;
        int index;
        int backup;
    };
    const Case cases[] = {
        {0, 0, true, 0x05, vex::kPlainRegisterIndex, 0x3C},
        {1, 2, false, 0xC4, 0, 0x12},
        {2, 2, false, 0xC4, 1, 0x14},
        {3, 2, false, 0xC4, 2, 0x15},
        {4, 12, false, 0xB9, 5, 0x07},
    };
    for (const Case& c : cases) {
        const std::optional<vex::ParsedCompareLine> parsed = vex::ParseCompareLine(lines, c.at);
        ASSERT_TRUE(parsed) << lines[c.at];
        EXPECT_EQ(parsed->page, c.page) << lines[c.at];
        EXPECT_EQ(parsed->global, c.global) << lines[c.at];
        EXPECT_EQ(parsed->reg, c.reg) << lines[c.at];
        EXPECT_EQ(parsed->index, c.index) << lines[c.at];
        EXPECT_EQ(parsed->backup, c.backup) << lines[c.at];
    }
    EXPECT_FALSE(vex::ParseCompareLine(lines, 5));
    EXPECT_FALSE(vex::ParseCompareLine(lines, 6));
    // An index past the end of the list gives no result, the same as the line with no register.
    EXPECT_FALSE(vex::ParseCompareLine(lines, 7));
}

TEST(CompareLines, BankedLinesAndEquality) {
    // Whether a line is banked depends on the slot: "P7_CA" counts for slot 10, and "GLO_E7"
    // counts for slot 3 but not for slot 8.
    EXPECT_TRUE(vex::IsBankedPortLine("P7_CA_P2_8F   0x00   0x01", 10));
    EXPECT_FALSE(vex::IsBankedPortLine("P7_CA_P2_8F   0x00   0x01", 3));
    EXPECT_TRUE(vex::IsBankedPortLine("GLO_E7_P0_05  0x00   0x01", 3));
    EXPECT_FALSE(vex::IsBankedPortLine("Glo_0xE7_05   0x00   0x01", 0));
    EXPECT_FALSE(vex::IsBankedPortLine("GLO_E7_P0_05  0x00   0x01", 8));

    // The data register and the index are read as hex, the bank as a single digit, and then both
    // values are read.
    const std::optional<vex::ParsedBankedLine> wide = vex::ParseBankedLine("P7_CA_P2_8F   0x05   0x01");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->pageText, "P7");
    EXPECT_EQ(wide->dataRegister, 0xCA);
    EXPECT_EQ(wide->bank, 2);
    EXPECT_EQ(wide->index, 0x8F);
    EXPECT_EQ(wide->backup, 0x05);
    EXPECT_EQ(wide->current, 0x01);
    const std::optional<vex::ParsedBankedLine> narrow = vex::ParseBankedLine("GLO_E7_P3_00  0xAB   0xCD");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->pageText, "GLO");
    EXPECT_EQ(narrow->dataRegister, 0xE7);
    EXPECT_EQ(narrow->bank, 3);
    EXPECT_FALSE(vex::ParseBankedLine("P7_CA_P9_00   0x00   0x01"));  // no bank 9
    EXPECT_FALSE(vex::ParseBankedLine("No Difference Content"));

    // Equality compares the backup and current columns; the no-difference line counts as equal.
    EXPECT_TRUE(vex::IsCompareLineEqual("Glo_0x05      0x3C   0x3C"));
    EXPECT_FALSE(vex::IsCompareLineEqual("Glo_0x05      0x3C   0x3D"));
    EXPECT_FALSE(vex::IsCompareLineEqual("Pg2_0xC4_00   0x12   0x13"));  // "_0x" names, not values
    EXPECT_TRUE(vex::IsCompareLineEqual("No Difference Content"));
    // Only the current column is replaced; the name and the backup value are kept.
    EXPECT_EQ(vex::WithCurrentValue("Glo_0x05      0x3C   0x3D", 0x3C), "Glo_0x05      0x3C   0x3C");
}

TEST(HexText, PairsAndWholeTexts) {
    // The first character is the high digit and the second the low one, and case does not matter.
    EXPECT_EQ(vex::HexPairToByte('3', 'c'), 0x3C);
    EXPECT_EQ(vex::HexPairToByte('F', 'f'), 0xFF);
    EXPECT_EQ(vex::HexPairToByte('Z', '3'), 0x03);  // a non-digit counts as 0
    EXPECT_EQ(vex::HexPairToByte('\0', '\0'), 0x00);
    EXPECT_EQ(vex::ByteToHexPair(0x0A), "0A");
    EXPECT_EQ(vex::ByteToHexPair(0xFF), "FF");
    // HexStringValue gives -1 for empty or non-hex text. Seven F digits are accepted, but eight,
    // 0xFFFFFFFF, also give -1.
    EXPECT_EQ(vex::HexStringValue("10"), 16);
    EXPECT_EQ(vex::HexStringValue("c"), 12);
    EXPECT_EQ(vex::HexStringValue(""), -1);
    EXPECT_EQ(vex::HexStringValue("1G"), -1);
    EXPECT_EQ(vex::HexStringValue("FFFFFFF"), 0xFFFFFFF);
    EXPECT_EQ(vex::HexStringValue("FFFFFFFF"), -1);
}

}  // namespace
