/*
 * Holds the fixed table of scaler models and the lookups over it: a row's position in the table is
 * its scaler type, and modelSlot is a separate number. Each row gathers identification ranges,
 * page layout and names, layout groups, the device fetch wait and optional port descriptions.
 * ScalerTypeForId scans the rows in table order and returns the first type whose range holds the
 * byte, or kFallbackScalerType when no range does. ScalerTypeForReadings accepts only two equal
 * nonzero readings. Out-of-range lookups return null, zero or the fallback row, depending on the
 * function.
 */
#include "link/ScalerModels.h"

namespace vex {

namespace {

// Ranges are inclusive at both ends; a row given no ranges can never be the result of
// ScalerTypeForId.
constexpr IdRange k6610AIds[] = {{0x90, 0x9F}};
constexpr IdRange k6620Ids[] = {{0x10, 0x2F}};
constexpr IdRange k6630PIds[] = {{0xA0, 0xAF}};
constexpr IdRange k6640KIds[] = {{0x30, 0x3F}};
constexpr IdRange k6650KIds[] = {{0x40, 0x4F}};
constexpr IdRange k6670WIds[] = {{0xD0, 0xDF}};
constexpr IdRange k6680FIds[] = {{0xE0, 0xEF}};
// With an upper nibble of 0 only 0x03 names the 6695HF.
constexpr IdRange k6690FIds[] = {{0x04, 0x0F}, {0x00, 0x02}};
// The 0x00-0x0F IDs are split between these two rows by leaving 0x03 out of the list above.
constexpr IdRange k6695HFIds[] = {{0x03, 0x03}};

// One name per page, indexed by page number, for the rows whose pageCount is 8.
constexpr const char* kEightPages[] = {
    "Page 0: Embedded ADC",        "Page 1: PLL",          "Page 2: TMDS/HDCP",
    "Page 3: VivaflowTM Control",  "Page 4: SDRAM Control", "Page 5: SDR_FIFO Control",
    "Page 6: Reserv",              "Page 7: Misc. (LVR / Schmitt Trigger / PLL Test / MacroVision / VBI)"};
// Used by the single row with sixteen pages; names D to F match that row's MCU pages 13 to 15.
constexpr const char* kSixteenPages[] = {
    "Page 0: Embedded ADC/ABL/LVR/Smith trigger",
    "Page 1: PLL",
    "Page 2: HDMI/DVI/HDCP",
    "Page 3: Reserved",
    "Page 4: Reserved",
    "Page 5: Reserved",
    "Page 6: Deinterlace/Noise reduction/Scaling down",
    "Page 7: vidvid color/DCC/ICM",
    "Page 8: VD",
    "Page 9: VD",
    "Page A: VD",
    "Page B: Off line sync processor",
    "Page C: Reserv",
    "Page D: MCU",
    "Page E: MCU",
    "Page F: MCU"};
// Used by the rows with seventeen pages; the last name is page 0x10, one past the sixteen
// single-hex-digit pages.
constexpr const char* kSeventeenPages[] = {
    "Page 0: Embedded ADC/ABL/LVR/Smith trigger",
    "Page 1: PLL",
    "Page 2: HDMI/DVI/HDCP",
    "Page 3: VivaflowTM Control",
    "Page 4: SDRAM Control",
    "Page 5: SDR_FIFO Control",
    "Page 6: VD",
    "Page 7: vidvid color/DCC/ICM",
    "Page 8: VD",
    "Page 9: VD",
    "Page A: VD",
    "Page B: DisplayPort",
    "Page C: DisplayPort",
    "Page D: MCU",
    "Page E: MCU",
    "Page F: MCU",
    "Page 10: MCU and SDRAM Pin Control"};

// These codes are stored in each row's crystal field; the rows after the eight-page ones use the
// second code except the last row.
constexpr uint8_t kCrystal24MHz = 0;
constexpr uint8_t kCrystal27MHz = 2;

// Zero stands for no page select register on single-page rows, and PageSelectRegisterFor also
// returns zero for an unknown type.
constexpr uint8_t kNoPages = 0;
// Eight-page rows select their page at 0xA0 and page registers up to 0xDF; wider rows select at
// 0x9F and page up to 0xFF.
constexpr uint8_t kEightPageRegister = 0xA0;
constexpr uint8_t kWidePageRegister = 0x9F;
constexpr uint8_t kLastEightPageRegister = 0xDF;  // 0xE0-0xFF are global
constexpr uint8_t kLastWidePageRegister = 0xFF;

// Pacer units that DevReadViaMcu waits after each device fetch; only the sixteen-page row uses the
// slow value, 50 units, or 5,000,000 loop turns per byte.
constexpr int32_t kFetchWait = 3;
constexpr int32_t kSlowFetchWait = 50;

// The two banked port descriptions differ only in the first bank length, 23 here and 24 in the
// next one.
constexpr BankedPort k6690FBankedPort{.bankRegister = 0xC7,
                                      .indexRegister = 0xC9,
                                      .dataRegister = 0xCA,
                                      .global = false,
                                      .page = 7,
                                      .bankLengths = {23, 26, 144, 1}};
constexpr BankedPort kPageSevenBankedPort{.bankRegister = 0xC7,
                                          .indexRegister = 0xC9,
                                          .dataRegister = 0xCA,
                                          .global = false,
                                          .page = 7,
                                          .bankLengths = {24, 26, 144, 1}};
// The three wide rows share this gated port on page 2.
constexpr GatedPort kPageTwoGatedPort{.indexRegister = 0xC3, .gateRegister = 0xC2, .page = 2};
// The three-bit mask goes to two eight-page rows and the four-bit mask to the sixteen- and
// seventeen-page rows; each carries its own message text.
constexpr PageCheck kThreePageBits{.pageBits = 0x07, .message = "not the same page!!"};
constexpr PageCheck kFourPageBits{.pageBits = 0x0F, .message = "not the same page!"};

// Rows are given with designated fields in declaration order, and fields left out take the
// struct's defaults. The MCU pages are -1 on rows without them and 13 to 15 on wide rows. The
// model slots are all distinct, from 0 to 11 except 8.
constexpr std::array<ScalerModelRow, kScalerModelCount> kModels{{
    {.name = "6610A", .ids = k6610AIds, .chipId = 0x92, .pageCount = 1,
     .pageSelectRegister = kNoPages, .lastPagedRegister = kNoPages, .firstMcuPage = -1, .lastMcuPage = -1,
     .modelSlot = 6, .crystal = kCrystal24MHz, .pageNames = {},
     .timingGroup = TimingGroup::A, .clock = ClockLayout::RegisterPage, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait},
    {.name = "6620K/6620M", .ids = k6620Ids, .chipId = 0x25, .pageCount = 1,
     .pageSelectRegister = kNoPages, .lastPagedRegister = kNoPages, .firstMcuPage = -1, .lastMcuPage = -1,
     .modelSlot = 7, .crystal = kCrystal24MHz, .pageNames = {},
     .timingGroup = TimingGroup::A, .clock = ClockLayout::RegisterPage, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait},
    {.name = "6630P", .ids = k6630PIds, .chipId = 0xA3, .pageCount = 1,
     .pageSelectRegister = kNoPages, .lastPagedRegister = kNoPages, .firstMcuPage = -1, .lastMcuPage = -1,
     .modelSlot = 4, .crystal = kCrystal24MHz, .pageNames = {},
     .timingGroup = TimingGroup::B, .clock = ClockLayout::RegisterPage, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .dccPages = true},
    {.name = "6640K", .ids = k6640KIds, .chipId = 0x34, .pageCount = 1,
     .pageSelectRegister = kNoPages, .lastPagedRegister = kNoPages, .firstMcuPage = -1, .lastMcuPage = -1,
     .modelSlot = 5, .crystal = kCrystal24MHz, .pageNames = {},
     .timingGroup = TimingGroup::B, .clock = ClockLayout::RegisterPage, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .dccPages = true},
    {.name = "6650K", .ids = k6650KIds, .chipId = 0x45, .pageCount = 1,
     .pageSelectRegister = kNoPages, .lastPagedRegister = kNoPages, .firstMcuPage = -1, .lastMcuPage = -1,
     .modelSlot = 3, .crystal = kCrystal24MHz, .pageNames = {},
     .timingGroup = TimingGroup::B, .clock = ClockLayout::RegisterPage, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kGlobalBankedPort},
    {.name = "6660F", .ids = {}, .chipId = 0x60, .pageCount = 8,
     .pageSelectRegister = kEightPageRegister, .lastPagedRegister = kLastEightPageRegister,
     .firstMcuPage = -1, .lastMcuPage = -1, .modelSlot = 2, .crystal = kCrystal24MHz, .pageNames = kEightPages,
     .timingGroup = TimingGroup::C, .clock = ClockLayout::PageOneFromAF, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kGlobalBankedPort, .dccPages = true},
    {.name = "6670W", .ids = k6670WIds, .chipId = 0xD2, .pageCount = 8,
     .pageSelectRegister = kEightPageRegister, .lastPagedRegister = kLastEightPageRegister,
     .firstMcuPage = -1, .lastMcuPage = -1, .modelSlot = 0, .crystal = kCrystal24MHz, .pageNames = kEightPages,
     .timingGroup = TimingGroup::C, .clock = ClockLayout::PageOneFromAF, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0xA0, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kGlobalBankedPort, .pageCheck = &kThreePageBits, .dccPages = true},
    {.name = "6680F/6681W", .ids = k6680FIds, .chipId = 0xE1, .pageCount = 8,
     .pageSelectRegister = kEightPageRegister, .lastPagedRegister = kLastEightPageRegister,
     .firstMcuPage = -1, .lastMcuPage = -1, .modelSlot = 1, .crystal = kCrystal24MHz, .pageNames = kEightPages,
     .timingGroup = TimingGroup::C, .clock = ClockLayout::PageOneFromAF, .dither = DitherLayout::SelectIn6B,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::EightPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kGlobalBankedPort, .pageCheck = &kThreePageBits, .dccPages = true},
    {.name = "6690F", .ids = k6690FIds, .chipId = 0x07, .pageCount = 16,
     .pageSelectRegister = kWidePageRegister, .lastPagedRegister = kLastWidePageRegister,
     .firstMcuPage = 13, .lastMcuPage = 15, .modelSlot = 9, .crystal = kCrystal27MHz, .pageNames = kSixteenPages,
     .timingGroup = TimingGroup::C, .clock = ClockLayout::PageOneFromBF, .dither = DitherLayout::SelectIn6A,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::ThirteenPage, .deviceFetchWait = kSlowFetchWait,
     .bankedPort = &k6690FBankedPort, .gatedPort = &kPageTwoGatedPort, .pageCheck = &kFourPageBits},
    {.name = "6695HF", .ids = k6695HFIds, .chipId = 0x03, .pageCount = 17,
     .pageSelectRegister = kWidePageRegister, .lastPagedRegister = kLastWidePageRegister,
     .firstMcuPage = 13, .lastMcuPage = 15, .modelSlot = 10, .crystal = kCrystal27MHz, .pageNames = kSeventeenPages,
     .timingGroup = TimingGroup::D, .clock = ClockLayout::PageOneFromBF, .dither = DitherLayout::SelectIn6A,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::SeventeenPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kPageSevenBankedPort, .gatedPort = &kPageTwoGatedPort, .pageCheck = &kFourPageBits,
     .lockedHelpTopic = 0xA21A0},
    {.name = "6650KR", .ids = {}, .chipId = 0x51, .pageCount = 17,
     .pageSelectRegister = kWidePageRegister, .lastPagedRegister = kLastWidePageRegister,
     .firstMcuPage = 13, .lastMcuPage = 15, .modelSlot = 11, .crystal = kCrystal24MHz, .pageNames = kSeventeenPages,
     .timingGroup = TimingGroup::D, .clock = ClockLayout::PageOneFromBF, .dither = DitherLayout::SelectIn6A,
     .odPageRegister = 0x9F, .dumpFilter = DumpFilter::SeventeenPage, .deviceFetchWait = kFetchWait,
     .bankedPort = &kPageSevenBankedPort, .gatedPort = &kPageTwoGatedPort, .pageCheck = &kFourPageBits,
     .lockedHelpTopic = 0xB14CA},
}};

}  // namespace

// The table is a static constant, so the reference stays valid for the whole program.
const std::array<ScalerModelRow, kScalerModelCount>& ScalerModelTable() { return kModels; }

const ScalerModelRow* ScalerModelRowOf(int scalerType) {
    // Negative and too-large types give null, so callers must check the pointer.
    if (scalerType < 0 || scalerType >= kScalerModelCount) return nullptr;
    return &kModels[static_cast<size_t>(scalerType)];
}

// Names keep table order, so a name's index is its scaler type.
std::vector<std::string> ScalerModelNames() {
    std::vector<std::string> names;
    for (const ScalerModelRow& row : kModels) names.emplace_back(row.name);
    return names;
}

// Because scalerType is unsigned, only values at or above kScalerModelCount fall back, e.g. 200
// gives the fallback row.
const ScalerModelRow& ScalerModelRowOrFallback(uint8_t scalerType) {
    const ScalerModelRow* row = ScalerModelRowOf(scalerType);
    return row != nullptr ? *row : kModels[kFallbackScalerType];
}

// A linear scan returning the first match; slot 8 belongs to no row and gives null.
const ScalerModelRow* ScalerModelRowOfSlot(int32_t modelSlot) {
    for (const ScalerModelRow& row : kModels) {
        if (row.modelSlot == modelSlot) return &row;
    }
    return nullptr;
}

// Null both for an unknown slot and for a row without a banked port.
const BankedPort* BankedPortOfSlot(int32_t modelSlot) {
    const ScalerModelRow* row = ScalerModelRowOfSlot(modelSlot);
    return row != nullptr ? row->bankedPort : nullptr;
}

// An unknown type yields the fallback row's slot rather than an error.
int32_t ModelSlotFor(uint8_t scalerType) { return ScalerModelRowOrFallback(scalerType).modelSlot; }

// For example, 0x25 falls in 0x10-0x2F and gives type 1, 0x03 passes the split range row and gives
// type 9, and 0x55 matches no range and gives the fallback type.
uint8_t ScalerTypeForId(uint8_t id) {
    for (size_t type = 0; type < kModels.size(); ++type) {
        for (const IdRange& range : kModels[type].ids) {
            if (id >= range.first && id <= range.last) return static_cast<uint8_t>(type);
        }
    }
    return kFallbackScalerType;
}

DetectedModel ScalerTypeForReadings(uint8_t first, uint8_t second) {
    // A zero second reading, or two readings that differ, gives a default DetectedModel; 0x92
    // twice gives type 0 marked as found.
    if (second == 0 || first != second) return {};
    return {ScalerTypeForId(second), true};
}

uint8_t PageSelectRegisterFor(uint8_t scalerType) {
    const ScalerModelRow* row = ScalerModelRowOf(scalerType);
    // Zero for an unknown type, the same value single-page rows store.
    return row != nullptr ? row->pageSelectRegister : 0;
}

// Only kNoScalerType selects 0x95; every other value, even one outside the table, selects 0x8B.
uint8_t TconIndexPortFor(uint8_t scalerType) { return scalerType == kNoScalerType ? 0x95 : 0x8B; }

// Chosen by the same test as the index port, so the two always come as a pair.
uint8_t TconDataPortFor(uint8_t scalerType) { return scalerType == kNoScalerType ? 0x96 : 0x8C; }

}  // namespace vex
