#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr IdRange k6610AIds[] = {{0x90, 0x9F}};
constexpr IdRange k6620Ids[] = {{0x10, 0x2F}};
constexpr IdRange k6630PIds[] = {{0xA0, 0xAF}};
constexpr IdRange k6640KIds[] = {{0x30, 0x3F}};
constexpr IdRange k6650KIds[] = {{0x40, 0x4F}};
constexpr IdRange k6670WIds[] = {{0xD0, 0xDF}};
constexpr IdRange k6680FIds[] = {{0xE0, 0xEF}};
// With an upper nibble of 0 only 0x03 names the 6695HF.
constexpr IdRange k6690FIds[] = {{0x04, 0x0F}, {0x00, 0x02}};
constexpr IdRange k6695HFIds[] = {{0x03, 0x03}};

constexpr const char* kEightPages[] = {
    "Page 0: Embedded ADC",        "Page 1: PLL",          "Page 2: TMDS/HDCP",
    "Page 3: VivaflowTM Control",  "Page 4: SDRAM Control", "Page 5: SDR_FIFO Control",
    "Page 6: Reserv",              "Page 7: Misc. (LVR / Schmitt Trigger / PLL Test / MacroVision / VBI)"};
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

constexpr uint8_t kCrystal24MHz = 0;
constexpr uint8_t kCrystal27MHz = 2;

// name, ids, chip id, pages, page register, MCU pages, slot, crystal, page names
const std::array<ScalerModelRow, kScalerModelCount> kModels{{
    {"6610A", k6610AIds, 0x92, 1, 0, -1, -1, 6, kCrystal24MHz, {}},
    {"6620K/6620M", k6620Ids, 0x25, 1, 0, -1, -1, 7, kCrystal24MHz, {}},
    {"6630P", k6630PIds, 0xA3, 1, 0, -1, -1, 4, kCrystal24MHz, {}},
    {"6640K", k6640KIds, 0x34, 1, 0, -1, -1, 5, kCrystal24MHz, {}},
    {"6650K", k6650KIds, 0x45, 1, 0, -1, -1, 3, kCrystal24MHz, {}},
    {"6660F", {}, 0x60, 8, 0xA0, -1, -1, 2, kCrystal24MHz, kEightPages},
    {"6670W", k6670WIds, 0xD2, 8, 0xA0, -1, -1, 0, kCrystal24MHz, kEightPages},
    {"6680F/6681W", k6680FIds, 0xE1, 8, 0xA0, -1, -1, 1, kCrystal24MHz, kEightPages},
    {"6690F", k6690FIds, 0x07, 16, 0x9F, 13, 15, 9, kCrystal27MHz, kSixteenPages},
    {"6695HF", k6695HFIds, 0x03, 17, 0x9F, 13, 15, 10, kCrystal27MHz, kSeventeenPages},
    {"6650KR", {}, 0x51, 17, 0x9F, 13, 15, 11, kCrystal24MHz, kSeventeenPages},
}};

constexpr int32_t kSlotOfNoModel = 10;

}  // namespace

const std::array<ScalerModelRow, kScalerModelCount>& ScalerModelTable() { return kModels; }

const ScalerModelRow* ScalerModelRowOf(int scalerType) {
    if (scalerType < 0 || scalerType >= kScalerModelCount) return nullptr;
    return &kModels[static_cast<size_t>(scalerType)];
}

std::vector<std::string> ScalerModelNames() {
    std::vector<std::string> names;
    for (const ScalerModelRow& row : kModels) names.emplace_back(row.name);
    return names;
}

int32_t ModelSlotFor(uint8_t scalerType) {
    const ScalerModelRow* row = ScalerModelRowOf(scalerType);
    return row != nullptr ? row->modelSlot : kSlotOfNoModel;
}

uint8_t ScalerTypeForId(uint8_t id) {
    for (size_t type = 0; type < kModels.size(); ++type) {
        for (const IdRange& range : kModels[type].ids) {
            if (id >= range.first && id <= range.last) return static_cast<uint8_t>(type);
        }
    }
    return kFallbackScalerType;
}

DetectedModel ScalerTypeForReadings(uint8_t first, uint8_t second) {
    if (second == 0 || first != second) return {};
    return {ScalerTypeForId(second), true};
}

uint8_t PageSelectRegisterFor(uint8_t scalerType) {
    const ScalerModelRow* row = ScalerModelRowOf(scalerType);
    return row != nullptr ? row->pageSelectRegister : 0;
}

uint8_t TconIndexPortFor(uint8_t scalerType) { return scalerType == kNoScalerType ? 0x95 : 0x8B; }

uint8_t TconDataPortFor(uint8_t scalerType) { return scalerType == kNoScalerType ? 0x96 : 0x8C; }

}  // namespace vex
