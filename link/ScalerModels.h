#pragma once
// The scaler models the bench knows, one row each, by ScalerType (the index
// of the main window's model list). Detection, the page lists, the page
// register, the MCU-page guard, the crystal defaults and the simulated
// board's scalers all derive from these rows.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vex {

constexpr uint8_t kNoScalerType = 255;
constexpr uint8_t kFallbackScalerType = 9;  // "6695HF": unknown ids and failed detections
constexpr int kScalerModelCount = 11;

// Identification values (scaler register 0x00) first..last.
struct IdRange {
    uint8_t first = 0;
    uint8_t last = 0;
};

struct ScalerModelRow {
    const char* name;  // the model list's item
    // The identification values that select the model; none for the models
    // chosen from the list only. Values in no row select the fallback model.
    std::span<const IdRange> ids;
    // What register 0x00 of such a chip reads: the first of its values; for
    // the list-only models a value the board would carry (none selects them).
    uint8_t chipId;
    int pageCount;               // register pages; 1: no page register
    uint8_t pageSelectRegister;  // 0 without pages
    // Pages holding the MCU's own registers, which the Control Register page
    // cannot read; firstMcuPage -1: none.
    int firstMcuPage;
    int lastMcuPage;
    int32_t modelSlot;       // row of the register metadata tables
    uint8_t crystal;         // default item of the crystal list
    std::span<const char* const> pageNames;  // "Page Select :" items, page order

    bool Paged() const { return pageSelectRegister != 0; }
    bool IsMcuPage(int page) const { return firstMcuPage >= 0 && page >= firstMcuPage && page <= lastMcuPage; }
};

const std::array<ScalerModelRow, kScalerModelCount>& ScalerModelTable();

// The row of a ScalerType; nullptr for kNoScalerType and other values.
const ScalerModelRow* ScalerModelRowOf(int scalerType);

// The model list's items in ScalerType order.
std::vector<std::string> ScalerModelNames();

// The row of the per-model metadata tables for a ScalerType (10 for none).
int32_t ModelSlotFor(uint8_t scalerType);

// The model that an identification value names; unlisted values give the
// fallback model.
uint8_t ScalerTypeForId(uint8_t id);

// Two readings of the identification register: a second reading of 0, or
// readings that differ, give the fallback model; agreed tells whether the
// readings named a model at all.
struct DetectedModel {
    uint8_t scalerType = kFallbackScalerType;
    bool agreed = false;
};
DetectedModel ScalerTypeForReadings(uint8_t first, uint8_t second);

// The page-select register of a model, or 0 when it has a single page.
uint8_t PageSelectRegisterFor(uint8_t scalerType);

// The timing controller's index and data ports: 0x8B/0x8C on every model,
// 0x95/0x96 while no model is chosen.
uint8_t TconIndexPortFor(uint8_t scalerType);
uint8_t TconDataPortFor(uint8_t scalerType);

}  // namespace vex
