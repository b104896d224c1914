#pragma once
// The scaler models the bench knows, one row each, by ScalerType (the index
// of the main window's model list). Every trait by which the code treats the
// models apart is a field of the row (detection, pages and page register,
// banked and gated ports, timing decoding, dither, DCC and OD layouts, dump
// filter, help lock, waits); the code asks the row, never a range of types
// or slots.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vex {

constexpr uint8_t kNoScalerType = 255;
// "6695HF": unknown ids, failed detections, and the bench's stand-in while
// no model is chosen.
constexpr uint8_t kFallbackScalerType = 9;
constexpr int kScalerModelCount = 11;

// Identification values (scaler register 0x00) first..last.
struct IdRange {
    uint8_t first = 0;
    uint8_t last = 0;
};

// A port whose sub-registers sit in four banks: bits 0-1 of bankRegister
// choose the bank, indexRegister and dataRegister reach its sub-registers.
struct BankedPort {
    uint8_t bankRegister;
    uint8_t indexRegister;
    uint8_t dataRegister;
    // Among the registers every page shares (in a dump the non-paged run or
    // the global section), or banked on `page` only.
    bool global;
    int page;
    std::array<int, 4> bankLengths;  // the sub-registers of banks 0-3 a dump reads
};

// The bank bits of a bank register.
inline constexpr uint8_t kBankBits = 0x03;

// The banked port among the registers every page shares, at 0xE4/0xE6/0xE7;
// the DCC block's pages are its banks.
inline constexpr BankedPort kGlobalBankedPort{.bankRegister = 0xE4,
                                              .indexRegister = 0xE6,
                                              .dataRegister = 0xE7,
                                              .global = true,
                                              .page = 0,
                                              .bankLengths = {23, 23, 144, 1}};

// A port closed while bit 0 of gateRegister (on the port's page) is set.
struct GatedPort {
    uint8_t indexRegister;
    uint8_t gateRegister;
    int page;
};

// A page file's compare checks the page the file was read from: the bits of
// the page register that hold it, and what the user is told when they differ.
struct PageCheck {
    uint8_t pageBits;
    const char* message;
};

// How the timing panel decodes the model's measurement registers.
enum class TimingGroup { A, B, C, D, None };

// Where the display clock's divider registers are: on the register page
// (0xAE-0xB6), or among page 1's 16 clock registers from 0xAF or from 0xBF.
enum class ClockLayout : uint8_t { RegisterPage, PageOneFromAF, PageOneFromBF };

// How the dither tables are written: the table chosen in 0x6B and the dither
// table sent to 0x6A, or the table chosen in 0x6A and both sent to 0x69.
enum class DitherLayout : uint8_t { SelectIn6B, SelectIn6A };

// The "Filter All Registers" lists of the model's dumps (bench/DumpCompare).
enum class DumpFilter : uint8_t { None, EightPage, ThirteenPage, SeventeenPage };

struct ScalerModelRow {
    const char* name;  // the model list's item, and the compare window's name of its dumps
    // The identification values that select the model; none for the models
    // chosen from the list only. Values in no row select the fallback model.
    std::span<const IdRange> ids;
    // What register 0x00 of such a chip reads: the first of its values; for
    // the list-only models a value the board would carry (none selects them).
    uint8_t chipId;
    int pageCount;               // register pages; 1: no page register
    uint8_t pageSelectRegister;  // 0 without pages
    // The page register pages pageSelectRegister..lastPagedRegister; the
    // registers after it (0xE0-0xFF of the 8-page models) are global, the
    // same on every page. 0 without pages.
    uint8_t lastPagedRegister;
    // Pages holding the MCU's own registers, which the Control Register page
    // cannot read; firstMcuPage -1: none.
    int firstMcuPage;
    int lastMcuPage;
    int32_t modelSlot;       // row of the register metadata tables
    uint8_t crystal;         // default item of the crystal list
    std::span<const char* const> pageNames;  // "Page Select :" items, page order
    TimingGroup timingGroup;
    ClockLayout clock;
    DitherLayout dither;
    uint8_t odPageRegister;  // selects the OD registers' page
    DumpFilter dumpFilter;
    // Busy-wait units between the debug slave's fetch of a device byte and
    // its read.
    int32_t deviceFetchWait;
    const BankedPort* bankedPort = nullptr;
    const GatedPort* gatedPort = nullptr;
    const PageCheck* pageCheck = nullptr;  // nullptr: the page compare does not check the page
    bool dccPages = false;  // the DCC block's pages behind 0xE4/0xE6/0xE7
    // The one help topic shown for every register until the full document
    // is unlocked; 0: the help is not locked.
    int32_t lockedHelpTopic = 0;

    bool Paged() const { return pageSelectRegister != 0; }
    bool IsMcuPage(int page) const { return firstMcuPage >= 0 && page >= firstMcuPage && page <= lastMcuPage; }
    bool HasGlobalRegisters() const { return Paged() && lastPagedRegister < 0xFF; }
    // The first of page 1's clock registers; 0 when the clock is on the
    // register page.
    uint8_t PageOneClockRegister() const {
        if (clock == ClockLayout::PageOneFromAF) return 0xAF;
        if (clock == ClockLayout::PageOneFromBF) return 0xBF;
        return 0;
    }
};

const std::array<ScalerModelRow, kScalerModelCount>& ScalerModelTable();

// The row of a ScalerType; nullptr for kNoScalerType and other values.
const ScalerModelRow* ScalerModelRowOf(int scalerType);

// The row of a ScalerType, or for no model (and other values) the fallback
// model's row, which the bench stands in with: its metadata row, its ports.
const ScalerModelRow& ScalerModelRowOrFallback(uint8_t scalerType);

// The row of the model whose metadata row is modelSlot; nullptr for a slot
// of no model (8, 12-15, and outside them).
const ScalerModelRow* ScalerModelRowOfSlot(int32_t modelSlot);
const BankedPort* BankedPortOfSlot(int32_t modelSlot);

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
