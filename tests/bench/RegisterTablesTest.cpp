/*
 * Table-driven tests of the register tables, checked against the model list from ScalerModels.
 * Each model's slot indexes the port-pair, volatile-range and help-topic tables in the same row.
 * The first tests check that those rows agree with the model's page count, stay inside the byte
 * register space and hold zeros past their counts. The remaining tests check the lookups built on
 * the tables: port-pair and volatile marks, page masks, and the help topics of registers and
 * index/data ports, including slots 9 to 11's banked port 0xCA.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <utility>

#include "bench/RegisterTables.h"
#include "link/ScalerModels.h"

namespace vex {
// Declared in vex beside PortTopics so gtest finds it by argument-dependent lookup and prints a
// failing expectation's count and first topic in hex rather than as raw bytes.
void PrintTo(const PortTopics& topics, std::ostream* os) {
    *os << std::hex << "{count 0x" << topics.Count << ", first 0x" << topics.First << "}";
}
}  // namespace vex

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace register_tables_test {

using namespace vex;

// -1 has every bit set, so as a page mask it overlaps every page's bit.
constexpr int32_t kAllPages = -1;
// A page index of -1; the lookups below read it as page 0.
constexpr int kNoSelection = -1;
constexpr int32_t kFilledRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
constexpr int32_t kEmptyRows[] = {8, 12, 13, 14, 15};
// 16 and the extremes lie just past or far past the tables' rows; INT_MIN and INT_MAX also catch
// accessors that compute an offset before checking the bounds.
constexpr int32_t kOutsideRows[] = {-1, 16, INT_MIN, INT_MAX};
constexpr int32_t kRowsWithoutModel[] = {8, 12, 13, 14, 15, -1, 16, INT_MIN, INT_MAX};

// ---- the tables -----------------------------------------------------------

// Every row of a model agrees with the model's page count, and every entry
// lies in the register and page space it can be looked up in.
TEST(RegisterTables, EveryModelsRowsAgreeWithItsPagesAndRegisters) {
    // The slot a model names is used unchecked as a row index into all three tables.
    for (const ScalerModelRow& model : ScalerModelTable()) {
        SCOPED_TRACE(model.name);
        const int32_t slot = model.modelSlot;
        const int pages = model.pageCount;
        const PortPairRow& pairs = PortPairList()[slot];
        EXPECT_EQ(pairs.PageCount, pages) << "the model's page count in the access-port row";
        EXPECT_GT(pairs.Count, 0);
        // An entry holds on at least one page the model has (masks may name
        // more pages than the model has; those never come up).
        const int32_t modelPages = (int32_t{1} << pages) - 1;
        // modelPages has one low bit per page the model has: 8 pages give 0xFF. A mask passes if
        // it is positive and shares at least one bit with that, so -1 fails and 0x180 passes for 8
        // pages.
        auto maskFits = [modelPages](int32_t mask) { return mask > 0 && (mask & modelPages) != 0; };
        for (int i = 0; i < pairs.Count; ++i) {
            const PortPair& pair = pairs.Pairs[i];
            // Index and data registers are byte addresses, so both must lie in 0 to 0xFF.
            EXPECT_TRUE(pair.IndexReg >= 0 && pair.IndexReg <= 0xFF && pair.DataReg >= 0 && pair.DataReg <= 0xFF) << i;
            EXPECT_NE(pair.IndexReg, pair.DataReg) << i;
            EXPECT_TRUE(pair.IndexMask > 0 && pair.IndexMask <= 0xFF) << i;
            EXPECT_TRUE(maskFits(pair.PageMask)) << "port pair " << i;
        }
        const VolatileRangeRow& ranges = VolatileRanges()[slot];
        for (int i = 0; i < ranges.Count; ++i) {
            const VolatileRange& range = ranges.Ranges[i];
            // Ranges are inclusive, so First equal to Last is a one-register range.
            EXPECT_TRUE(range.First >= 0 && range.First <= range.Last && range.Last <= 0xFF) << "range " << i;
            EXPECT_TRUE(maskFits(range.PageMask)) << "range " << i;
        }
        const HelpTopicRow& topics = HelpTopicMap()[slot];
        for (int i = 0; i < topics.PortCount; ++i) {
            const PortTopicEntry& port = topics.Ports[i];
            EXPECT_TRUE(maskFits(port.PageMask)) << "port topic " << i;
            EXPECT_TRUE(port.DataReg >= 0 && port.DataReg <= 0xFF && port.LastIndex >= 0) << "port topic " << i;
        }
        for (int i = 0; i < topics.RangeCount; ++i) {
            const RangeTopicEntry& range = topics.Ranges[i];
            EXPECT_TRUE(range.First >= 0 && range.First <= range.Last && range.Last <= 0xFF) << "topic range " << i;
            // PageTopics[page - 1] holds the topic for page `page`. Page 0 uses the base topic
            // instead. For 8 pages the loop checks pages 8 up to kRangeTopicPages, that is indices
            // 7 onward. max(pages, 1) keeps a zero page count from reaching index -1.
            for (int page = std::max(pages, 1); page <= kRangeTopicPages; ++page) {
                EXPECT_EQ(range.PageTopics[page - 1], 0) << "no topic for page " << page << ", which the model lacks";
            }
        }
    }
}

// Rows with no model must equal value-initialized rows, so their zero counts make every lookup on
// them find nothing.
TEST(RegisterTables, RowsWithoutAModelAndEntriesPastTheCountAreZero) {
    for (int32_t slot : kEmptyRows) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(PortPairList()[slot], PortPairRow{});
        EXPECT_EQ(VolatileRanges()[slot], VolatileRangeRow{});
        EXPECT_EQ(HelpTopicMap()[slot], HelpTopicRow{});
    }
    for (int32_t slot = 0; slot < kModelRows; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const PortPairRow& pairs = PortPairList()[slot];
        // Slots past Count are never read by count-bounded loops, but must still be zero up to the
        // fixed capacity.
        for (int i = pairs.Count; i < kMaxPortPairs; ++i) EXPECT_EQ(pairs.Pairs[i], PortPair{}) << i;
        const VolatileRangeRow& ranges = VolatileRanges()[slot];
        for (int i = ranges.Count; i < kMaxVolatileRanges; ++i) EXPECT_EQ(ranges.Ranges[i], VolatileRange{}) << i;
        const HelpTopicRow& topics = HelpTopicMap()[slot];
        for (int i = topics.PortCount; i < kMaxPortTopics; ++i) EXPECT_EQ(topics.Ports[i], PortTopicEntry{}) << i;
        for (int i = topics.RangeCount; i < kMaxRangeTopics; ++i) EXPECT_EQ(topics.Ranges[i], RangeTopicEntry{}) << i;
    }
}

// The RowOf accessors check the bounds and hand back an empty row for any slot outside the tables.
TEST(RegisterTables, RowAccessorsGiveAnEmptyRowOutsideTheTables) {
    for (int32_t slot : kOutsideRows) {
        EXPECT_EQ(PortPairRowOf(slot), PortPairRow{}) << slot;
        EXPECT_EQ(VolatileRangeRowOf(slot), VolatileRangeRow{}) << slot;
        EXPECT_EQ(HelpTopicRowOf(slot), HelpTopicRow{}) << slot;
    }
    // Inside the tables the accessor returns the table's own row by reference; equal addresses
    // show it is not a copy.
    EXPECT_EQ(&PortPairRowOf(9), &PortPairList()[9]);
}

// ---- lookups ----------------------------------------------------------------

struct MarkCase {
    int32_t slot;
    // An int, not a byte, so -1 and 256 can probe just outside the register space.
    int reg;
    // One bit per page; a case is marked if any page of the mask matches.
    int32_t pageMask;
    bool expected;
};

TEST(RegisterTablesMarks, PortPairRegIsTheIndexOrDataRegisterOnAPageOfTheMask) {
    const MarkCase cases[] = {
        {9, 0xCA, 0x0080, true},         // pair 0xC9/0xCA on page 7
        {9, 0xCA, 0x0008, false},        // no 0xCA pair on page 3
        {9, 0xC9, 0x0004, true},         // index register, page 2
        {9, 0xC3, 0x0004, false},        // 0xC3/0xC4 only in slots 10 and 11
        {10, 0xC4, 0x0004, true},        //
        {0, 0xC3, 0x0004, true},         //
        {0, 0xC3, 0x0001, false},        // page 2 only
        {0, 0x24, 0x0080, true},         // pages 0-7
        {0, 0x24, 0x0100, false},        //
        {10, 0x24, 0x8000, true},        // page F
        {10, 0x24, 0x10000, false},      // page 0x10 is outside every mask
        {11, 0xB4, 0x10000, false},      //
        {3, 0xD8, 0x0001, true},         //
        {5, 0xD8, 0x0001, false},        // 0xD7/0xD8 only in slot 3
        {6, 0xD9, 0x0001, true},         //
        {7, 0x24, kAllPages, false},     //
        {0, -1, kAllPages, false},       //
        {0, 256, kAllPages, false},      //
        {9, 0x100 + 0xCA, kAllPages, false},
    };
    for (const MarkCase& c : cases)
        EXPECT_EQ(IsPortPairReg(c.reg, c.pageMask, c.slot), c.expected)
            << "slot " << c.slot << " reg 0x" << std::hex << c.reg << " mask 0x" << c.pageMask;
}

TEST(RegisterTablesMarks, VolatileRegLiesInARangeInclusiveOnAPageOfTheMask) {
    const MarkCase cases[] = {
        {0, 0x07, 0x0001, true},   {0, 0x0B, 0x0001, true},  {0, 0x06, 0x0001, false}, {0, 0x0C, 0x0001, false},
        {0, 0x46, 0x0001, true},   {0, 0x47, 0x0001, false},
        {0, 0x07, 0x0100, true},   {1, 0x07, 0x0100, false},  // common mask 0xFFFF in slot 0, 0x00FF in slot 1
        {0, 0xB9, 0x0001, true},   {1, 0xB9, 0x0001, false},  // slot 0 only
        {0, 0xC3, 0x0002, true},   {0, 0xC3, 0x0001, false},  {2, 0xC3, 0x0001, true}, {2, 0xC3, 0x0002, false},
        {0, 0xC6, 0x0002, true},   {0, 0xC7, 0x0001, true},   {0, 0xC6, 0x0004, false},
        {7, 0x87, 0x0001, false},  {7, 0x88, 0x0001, true},   {7, 0x89, 0x0001, true}, {7, 0x8A, 0x0001, true},
        {7, 0x8B, 0x0001, false},  // overlapping ranges act as their union
        {3, 0xF1, 0x0001, true},   {3, 0xF2, 0x0001, false},
        {9, 0xB1, 0x0004, true},   {9, 0xB0, 0x0004, false},  {10, 0xB0, 0x0004, true},
        {10, 0x08, 0x8000, true},  {10, 0x08, 0x10000, false}, {11, 0x4E, 0x1000, true}, {11, 0x4F, 0x2000, false},
        {0, -1, kAllPages, false}, {0, 256, kAllPages, false},
    };
    for (const MarkCase& c : cases)
        EXPECT_EQ(IsVolatileReg(c.reg, c.pageMask, c.slot), c.expected)
            << "slot " << c.slot << " reg 0x" << std::hex << c.reg << " mask 0x" << c.pageMask;
}

TEST(RegisterTablesMarks, NothingIsMarkedOnRowsWithoutAModelOrOutsideTheTables) {
    // Even with every page in the mask, rows without a model mark nothing.
    for (int32_t slot : kRowsWithoutModel) {
        for (int reg : {0x00, 0x21, 0x24, 0x25, 0x88, 0xFF}) {
            EXPECT_FALSE(IsPortPairReg(reg, kAllPages, slot)) << slot << " " << reg;
            EXPECT_FALSE(IsVolatileReg(reg, kAllPages, slot)) << slot << " " << reg;
        }
    }
}

// PageMaskOf gives 1 << index while the index is below the model's page count, and -1 otherwise.
// The cases pin the counts: slot 0 stops at page 7, slot 9 at page 15, slot 10 reaches page 16 and
// slot 7 has page 0 alone.
TEST(RegisterTablesPages, PageMaskOfGivesThePagesBitOrMinusOneBeyondTheModelsPages) {
    struct Case {
        int32_t slot;
        int index;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 0x1},       {0, 7, 0x80},       {0, 8, -1},  {0, -1, -1}, {2, 8, -1},   {3, 0, 0x1},
        {7, 1, -1},        {9, 15, 0x8000},    {9, 16, -1}, {10, 16, 0x10000},         {11, 17, -1},
        {8, 0, -1},        {12, 0, -1},        {-1, 0, -1}, {16, 0, -1}, {10, INT_MIN, -1}, {10, INT_MAX, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageMaskOf(c.index, c.slot), c.expected) << "slot " << c.slot << " index " << c.index;
}

TEST(RegisterTablesPages, MaskBitIndexGivesTheNumberOfTheSetBit) {
    const std::pair<int32_t, int> cases[] = {
        {0x1, 0}, {0x80, 7}, {0x10000, 16}, {0x40000000, 30},
        {0x6, 2},                            // several bits: the highest, as shifting down to 1 gives
        {0, -1}, {-1, -1}, {INT_MIN, -1},    // no single bit below bit 31
    };
    for (const auto& [mask, expected] : cases) EXPECT_EQ(MaskBitIndex(mask), expected) << std::hex << mask;
}

struct RegTopicCase {
    int32_t slot;
    int page;
    int reg;
    int32_t topic;
};

// Slot 0's topic range spans 0xA1 to 0xDF. 0xA0 and 0xE0 lie outside it, so on pages 1 and 7 they
// keep their page-0 topic, the bare register.
const RegTopicCase kRegTopicCases[] = {
    {0, 0, 0xA1, 0x000A1},   {0, 3, 0xA1, 0x00FA1},   {0, 7, 0xDF, 0x013DF},  {0, 1, 0xA1, 0x00DA1},
    {0, 1, 0xDF, 0x00DDF},   {0, 1, 0xA0, 0x000A0},   {0, 7, 0xA0, 0x000A0},  {0, 1, 0xE0, 0x000E0},
    {1, 1, 0xDF, 0x10DDF},   {2, 2, 0xB0, 0x00EB0},   {3, 0, 0x10, 0x30010},  {7, 0, 0xFF, 0x600FF},
    {9, 1, 0x9F, 0x9009F},   {9, 1, 0xA0, 0x90BA0},   {9, 12, 0xFF, 0x916FF}, {9, 13, 0xA0, 0x921A0},
    {10, 15, 0xFF, 0xA21FF}, {10, 16, 0xA5, 0xA21A5}, {11, 14, 0xFF, 0xB17FF}, {11, 5, 0xC0, 0xB0FC0},
    // No topic for the page in the range: the page-0 topic, not another model's numbers.
    {11, 16, 0xA0, 0xB00A0}, {11, 16, 0xFF, 0xB00FF}, {0, 8, 0xA1, 0x000A1},
    // A page beyond the range's 16 page entries.
    {10, 17, 0xA0, 0xA00A0},
    // Rows without a model.
    {8, 1, 0x10, 0x10},      {12, 3, 0xA1, 0xA1},
};

// For a register inside a topic range, the page's entry decides the topic. Every other register,
// page or row falls back to the page-0 topic.
TEST(RegisterTablesHelpTopics, RegHelpTopicGivesRangeTopicsOnPagesAndPageZeroTopicsElsewhere) {
    for (const RegTopicCase& c : kRegTopicCases)
        EXPECT_EQ(RegHelpTopic(c.reg, c.page, c.slot), c.topic)
            << "slot " << c.slot << " page " << c.page << " reg 0x" << std::hex << c.reg;
}

TEST(RegisterTablesHelpTopics, RegHelpTopicWithNoPageSelectedWorksAsPageZero) {
    EXPECT_EQ(RegHelpTopic(0xA1, kNoSelection, 0), 0xA1);
    EXPECT_EQ(RegHelpTopic(0xA5, kNoSelection, 10), 0xA00A5);
    // Outside the tables no model adds its numbers, so even page 3 gives the bare register.
    for (int32_t slot : kOutsideRows) EXPECT_EQ(RegHelpTopic(0xA1, 3, slot), 0xA1) << slot;
}

TEST(RegisterTablesHelpTopics, RegHelpTopicOfTakesThePageFromTheMask) {
    for (const RegTopicCase& c : kRegTopicCases) {
        // The page becomes a one-bit mask, so each case must give the same topic as the index
        // form. The register narrows to a byte, and every case's register already fits.
        EXPECT_EQ(RegHelpTopicOf(int32_t{1} << c.page, static_cast<uint8_t>(c.reg), c.slot), c.topic)
            << "slot " << c.slot << " page " << c.page << " reg 0x" << std::hex << c.reg;
    }
    EXPECT_EQ(RegHelpTopicOf(0, 0xA1, 0), 0xA1) << "an empty mask reads as page 0";
    // Neither 0 nor -1 has a single bit below 31, so both read as page 0, as kNoSelection does.
    EXPECT_EQ(RegHelpTopicOf(-1, 0xA1, 0), 0xA1);
    // Bit 16 means page 16, past slot 9's pages, so register 0xA0 takes its page-0 topic 0x900A0,
    // not page 13's 0x921A0.
    EXPECT_EQ(RegHelpTopicOf(0x10000, 0xA0, 9), 0x900A0) << "slot 9 has no page 0x10";
}

struct PortTopicCase {
    int32_t slot;
    int page;  // Page Select index; the grid's page mask is its bit
    // The value of register 0xC7. It matters only for port 0xCA on page 7 of slots 9 to 11.
    uint8_t bankRegister;
    int dataReg;
    uint8_t indexValue;
    // nullopt: the port has no topic for this index on this page.
    std::optional<PortTopics> expected;
};

// The index is masked by the port's index mask, then counted up to its last index. In slot 0, port
// 0x25 with index 0x30: 0x30 & 0x1F = 0x10, count 0x14 - 0x10 + 1 = 5, first 0x100 + 0x10 = 0x110.
// An index past 0x14, such as 0x1F, gives nothing.
TEST(RegisterTablesHelpTopics, PortHelpTopicCountsFromTheMaskedIndexUpToTheLastIndex) {
    const PortTopicCase cases[] = {
        {0, 0, 0, 0x25, 0x30, PortTopics{5, 0x110}},   // start 0x30 & 0x1F = 0x10
        {0, 0, 0, 0x25, 0x1F, std::nullopt},           // past the last index 0x14
        {0, 0, 0, 0x25, 0x14, PortTopics{1, 0x114}},   // the last index itself
        {0, 0, 0, 0x25, 0x00, PortTopics{0x15, 0x100}},
        {1, 5, 0, 0x8C, 0x00, PortTopics{0xC3, 0x10800}},
        {2, 2, 0, 0xCA, 0x10, PortTopics{0x63, 0x1410}},
        {2, 1, 0, 0xCA, 0x10, std::nullopt},           // 0xCA has topics on page 2 only
        {0, 0, 0, 0x24, 0x00, std::nullopt},           // index registers have no port topics
        {3, 0, 0, 0xDD, 0x3F, PortTopics{6, 0x30B1F}}, // 0x3F & 0x1F
        {4, 0, 0, 0x61, 0x0D, std::nullopt},           // slot 4's last index is 0x0C
        {6, 0, 0, 0xD9, 0x44, PortTopics{1, 0x60344}},
        {9, 6, 0, 0xE5, 0x00, PortTopics{0x40, 0x91800}},
        {9, 7, 0, 0xD9, 0x05, PortTopics{0x1B, 0x91F04}}, // index mask 0xFC
        {9, 12, 0, 0xB4, 0xCD, PortTopics{1, 0x920CD}},
        {10, 16, 0, 0x25, 0x00, std::nullopt},         // page 0x10 is outside the port's mask
        {10, 0, 0, 0x9B, 0x07, std::nullopt},          // last index 6
        {11, 0, 0, 0x9B, 0x00, std::nullopt},          // no such port in slot 11
        {11, 2, 0, 0xCA, 0x00, PortTopics{0x84, 0xB1800}},
    };
    for (const PortTopicCase& c : cases) {
        const int32_t mask = int32_t{1} << c.page;
        // The mask and the index name the same page here. PortHelpTopicOf below shows what a mask
        // of several pages does.
        EXPECT_EQ(PortHelpTopic(c.dataReg, c.indexValue, c.slot, mask, c.page, c.bankRegister), c.expected)
            << "slot " << c.slot << " page " << c.page << " port 0x" << std::hex << c.dataReg << " index 0x"
            << int{c.indexValue};
    }
}

// The bank is register 0xC7's low two bits: 0xFE gives bank 2, the same as 0x02.
TEST(RegisterTablesHelpTopics, PortHelpTopicTakesTheBankOfPort0xCAOnPage7OfSlots9To11FromRegister0xC7) {
    const PortTopicCase cases[] = {
        {10, 7, 0x02, 0xCA, 0x00, PortTopics{0x90, 0xA1B00}},
        {10, 7, 0xFE, 0xCA, 0x00, PortTopics{0x90, 0xA1B00}},  // bits 0-1 only
        {10, 7, 0x00, 0xCA, 0x00, PortTopics{0x18, 0xA1900}},
        {10, 7, 0x01, 0xCA, 0x19, PortTopics{1, 0xA1A19}},
        {10, 7, 0x03, 0xCA, 0x00, PortTopics{1, 0xA1C00}},
        {9, 7, 0x03, 0xCA, 0x01, std::nullopt},                // bank 3 has sub-register 0 only
        {9, 7, 0x00, 0xCA, 0x00, PortTopics{0x17, 0x91900}},
        {11, 7, 0x02, 0xCA, 0x10, PortTopics{0x80, 0xB1B10}},
        {10, 2, 0x03, 0xCA, 0x00, PortTopics{0x84, 0xA1700}},  // not page 7: no banks
        {10, 7, 0x03, 0xD3, 0x00, PortTopics{0x33, 0xA1D00}},  // not port 0xCA: no banks
        {0, 7, 0x02, 0xCA, 0x00, std::nullopt},                // slot 0 has no 0xCA topics on page 7
    };
    for (const PortTopicCase& c : cases) {
        const int32_t mask = int32_t{1} << c.page;
        EXPECT_EQ(PortHelpTopic(c.dataReg, c.indexValue, c.slot, mask, c.page, c.bankRegister), c.expected)
            << "slot " << c.slot << " page " << c.page << " bank register 0x" << std::hex << int{c.bankRegister};
    }
}

TEST(RegisterTablesHelpTopics, PortHelpTopicFindsNothingOnRowsWithoutAModelOrOutsideTheTables) {
    // Even with every page, page 7 and bank 3, rows without a model find no port.
    for (int32_t slot : kRowsWithoutModel)
        EXPECT_EQ(PortHelpTopic(0x25, 0, slot, kAllPages, 7, 3), std::nullopt) << slot;
}

// PortHelpTopicOf takes the bank number itself rather than the register value.
TEST(RegisterTablesHelpTopics, PortHelpTopicOfUsesTheGivenMaskBankAndRow) {
    struct Case {
        int dataReg;
        int indexValue;
        int32_t pageMask;
        int bank;
        int32_t row;
        std::optional<PortTopics> expected;
    };
    const Case cases[] = {
        {0x25, 0x30, 0x0001, 0, 0, PortTopics{5, 0x110}},
        {0x25, 0x1F, 0x0001, 0, 0, std::nullopt},
        {0xCA, 0x00, 0x0080, 2, 10, PortTopics{0x90, 0xA1B00}},
        {0xCA, 0x00, 0x0080, 1, 9, PortTopics{0x1A, 0x91A00}},
        {0xCA, 0x00, 0x0080, 0, 11, PortTopics{0x18, 0xB1900}},
        {0xCA, 0x00, 0x0080, 3, 9, PortTopics{1, 0x91C00}},
        {0xCA, 0x00, 0x0080, 7, 9, PortTopics{1, 0x91C00}},     // any other bank: the fourth entry
        {0xCA, 0x00, 0x0080, -1, 9, PortTopics{1, 0x91C00}},
        {0xCA, 0x00, 0x0004, 2, 10, PortTopics{0x84, 0xA1700}}, // not page 7: no banks
        {0xCA, 0x00, 0x0084, 2, 9, PortTopics{0x73, 0x91700}},  // banks only for the page-7 mask itself
        {0xCA, 0x00, 0x0080, 2, 0, std::nullopt},
        {0x25, 0x00, 0x0001, 0, 8, std::nullopt},
        {0x25, 0x00, 0x0001, 0, 16, std::nullopt},
        {0x25, 0x00, 0x0001, 0, -1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortHelpTopicOf(c.dataReg, c.indexValue, c.pageMask, c.bank, c.row), c.expected)
            << "row " << c.row << " port 0x" << std::hex << c.dataReg << " mask 0x" << c.pageMask << " bank "
            << std::dec << c.bank;
}

}  // namespace register_tables_test
