#pragma once
// The register bench's constant per-model metadata, one row per ModelSlot:
// - PortPairList: the access ports (index register, data register) and the
//   model's page count;
// - VolatileRanges: registers left out of change marking and compares;
// - HelpTopicMap: help-file topics of registers and access-port sub-registers;
// and the lookups over them.
//
// A page mask has bit p set for register page p (1 = page 0, 0x10000 = page
// 0x10). Every entry holds only on the pages of its mask.

#include <array>
#include <cstdint>
#include <optional>

namespace vex {

constexpr int kModelRows = 16;
constexpr int kMaxPortPairs = 64;
constexpr int kMaxVolatileRanges = 255;
constexpr int kMaxPortTopics = 32;
constexpr int kMaxRangeTopics = 4;
constexpr int kRangeTopicPages = 16;  // a range's topics for pages 1 to 16

// An indirect port: the index register selects which sub-register the data
// register reaches.
struct PortPair {
    int32_t IndexReg = 0;
    int32_t DataReg = 0;
    int32_t PageMask = 0;
    int32_t IndexMask = 0;  // the largest index value of the port

    bool operator==(const PortPair&) const = default;
};

struct PortPairRow {
    std::array<PortPair, kMaxPortPairs> Pairs{};
    int32_t Count = 0;
    int32_t PageCount = 0;  // the model's number of register pages

    bool operator==(const PortPairRow&) const = default;
};

struct VolatileRange {
    int32_t First = 0;
    int32_t Last = 0;  // inclusive
    int32_t PageMask = 0;

    bool operator==(const VolatileRange&) const = default;
};

struct VolatileRangeRow {
    std::array<VolatileRange, kMaxVolatileRanges> Ranges{};
    int32_t Count = 0;

    bool operator==(const VolatileRangeRow&) const = default;
};

struct PortTopicEntry {
    int32_t DataReg = 0;
    int32_t LastIndex = 0;  // the largest sub-register index that has a topic
    int32_t TopicBase = 0;  // the topic of sub-register 0
    int32_t IndexMask = 0;
    int32_t PageMask = 0;

    bool operator==(const PortTopicEntry&) const = default;
};

// Registers First..Last have their own topics on pages 1 and up.
struct RangeTopicEntry {
    int32_t First = 0;
    int32_t Last = 0;
    // PageTopics[p - 1]: the topic of register First on page p; 0 where the
    // model has no topic for that page.
    std::array<int32_t, kRangeTopicPages> PageTopics{};

    bool operator==(const RangeTopicEntry&) const = default;
};

struct HelpTopicRow {
    int32_t TopicBase = 0;  // register r on page 0 has topic TopicBase + r
    std::array<PortTopicEntry, kMaxPortTopics> Ports{};
    int32_t PortCount = 0;
    std::array<RangeTopicEntry, kMaxRangeTopics> Ranges{};
    int32_t RangeCount = 0;

    bool operator==(const HelpTopicRow&) const = default;
};

using PortPairTable = std::array<PortPairRow, kModelRows>;
using VolatileRangeTable = std::array<VolatileRangeRow, kModelRows>;
using HelpTopicTable = std::array<HelpTopicRow, kModelRows>;

// The whole tables, indexed by ModelSlot. Rows 8 and 12-15 are all zero.
const PortPairTable& PortPairList();
const VolatileRangeTable& VolatileRanges();
const HelpTopicTable& HelpTopicMap();

// One model's row; a slot outside 0-15 gives an all-zero row.
const PortPairRow& PortPairRowOf(int32_t modelSlot);
const VolatileRangeRow& VolatileRangeRowOf(int32_t modelSlot);
const HelpTopicRow& HelpTopicRowOf(int32_t modelSlot);

// Is reg (0-255) the index or data register of a port pair of the model on a
// page of pageMask?
bool IsPortPairReg(int reg, int32_t pageMask, int32_t modelSlot);

// Does reg (0-255) lie in a volatile range of the model on a page of pageMask?
bool IsVolatileReg(int reg, int32_t pageMask, int32_t modelSlot);

// The page mask of Page Select index pageIndex, or -1 when the model has no
// such page.
int32_t PageMaskOf(int pageIndex, int32_t modelSlot);

// The number of the highest set bit of mask (the page of a one-page mask);
// -1 when mask is zero or negative.
int MaskBitIndex(int32_t mask);

// The help topic of reg on the page chosen in Page Select (pageSelectIndex,
// -1 when no item is selected, which counts as page 0). Inside a register
// range on pages 1 and up it is the page's own topic; everywhere else, and on
// a page for which the range has no topic, the page-0 topic base + reg.
int32_t RegHelpTopic(int reg, int pageSelectIndex, int32_t modelSlot);

// The same for the page of a one-page mask (an empty or negative mask reads
// as page 0), in a model row.
int32_t RegHelpTopicOf(int32_t pageMask, uint8_t reg, int32_t row);

// The help topics of an access port's sub-registers from a start index on:
// sub-register c places after the start has topic First + c, for c < Count.
struct PortTopics {
    int32_t Count = 0;
    int32_t First = 0;

    bool operator==(const PortTopics&) const = default;
};

// The topics of the port with data register dataReg from index value
// indexValue on, for the model and grid page shown; none when the port has no
// topic there. The port a model banks on a page (0xCA of page 7) has four
// banks there, chosen by bits 0-1 of its bank register's value (bankRegister).
std::optional<PortTopics> PortHelpTopic(int dataReg, uint8_t indexValue, int32_t modelSlot, int32_t pageMask,
                                        int pageSelectIndex, uint8_t bankRegister);

// The same for a given page mask, bank and model row: banks apply when the
// mask is exactly the banked port's page's; bank 1 or 2 takes that bank, any other nonzero
// bank the fourth.
std::optional<PortTopics> PortHelpTopicOf(int dataReg, int indexValue, int32_t pageMask, int bank, int32_t row);

}  // namespace vex
