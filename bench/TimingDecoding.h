#pragma once
// Decoding of the scaler's timing registers into the texts of the Control
// Register tab's timing panel: capture window, display timing, the sync
// processor's results, periods, frequencies and the display clock. Pure: the
// panel gathers the bytes (the page copy and, for the larger models, the
// display-timing port, the sync high periods and page 1's clock registers)
// and shows what comes back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/ScalerModels.h"

namespace vex {

// The panel's fields in this order.
enum TimingField : int {
    kFieldIHCS,
    kFieldIHCW,
    kFieldIVCS,
    kFieldIVCL,
    kFieldDHTP,
    kFieldDHAS,
    kFieldDHAE,
    kFieldDHBS,
    kFieldDHBE,
    kFieldDVTL,
    kFieldDVAS,
    kFieldDVAE,
    kFieldDVBS,
    kFieldDVBE,
    kFieldDCLK,
    kFieldAdcPll,          // Edit17
    kFieldFrameSync,       // Edit18
    kFieldInputFormat,     // Edit19
    kFieldSyncSource,      // Edit20
    kFieldSyncResult,      // Edit21
    kFieldMeasureResult,   // Edit22
    kFieldVgaHPolarity,    // Edit23
    kFieldHPolarity,       // Edit24
    kFieldVPolarity,       // Edit25
    kFieldHPeriod,         // Edit26
    kFieldVPeriod,         // Edit27
    kFieldHHighPeriod,     // Edit28
    kFieldVHighPeriod,     // Edit29
    kFieldHFreq,           // edHF
    kFieldVFreq,           // edVF
    kFieldHCount,          // Edit31
    kFieldVCount,          // Edit30
    kTimingFieldCount
};

// The decoding group of a ScalerType: its model row's; None for no model.
TimingGroup TimingGroupOf(int scalerType);

// The crystal list's frequency in MHz as a single-precision value (24.576
// is 24.576000213623047); no selection counts as the first item.
float CrystalMHz(int crystalItem);

struct FieldText {
    std::string text;
    // Set: the field's font turns red (true) or black (false).
    std::optional<bool> red;
};

struct TimingInputs {
    std::array<uint8_t, 256> page{};
    int scalerType = 0;
    float crystalMHz = 24.0f;
    // The display-timing port's values p0-p31 (groups C and D).
    std::array<uint8_t, 32> port{};
    // Registers 0x56 and 0x57 with the horizontal, then the vertical high
    // period selected (groups C and D).
    std::array<uint8_t, 2> horizontalHigh{};
    std::array<uint8_t, 2> verticalHigh{};
    // Page 1's 16 clock registers from 0xAF or 0xBF (the model's ClockLayout).
    std::array<uint8_t, 16> clockRegisters{};
    // What the fields show now: a field the decoding does not write keeps
    // it, and the vertical total is computed from the texts shown.
    std::array<std::string, kTimingFieldCount> shown{};
    char decimalSeparator = '.';
};

struct TimingTexts {
    // The fields to write; an empty optional leaves the field as it is.
    std::array<std::optional<FieldText>, kTimingFieldCount> fields{};
    std::optional<std::string> sourceCaption;
};

TimingTexts DecodeTiming(const TimingInputs& in);

// Periods from the registers of the sync processor (at least 1).
uint32_t HsyncPeriod(uint8_t r52, uint8_t r53);
uint32_t VsyncPeriod(uint8_t r54, uint8_t r55);
// A high period from its two bytes: bits 4-7 of the first x 128 + the second.
uint32_t HighPeriod(uint8_t b0, uint8_t b1);
// The input frequencies: kHz and Hz.
std::string HorizontalFrequency(float crystalMHz, uint32_t hPeriod, char decimalSeparator);
std::string VerticalFrequency(float crystalMHz, uint32_t hPeriod, uint32_t vPeriod, char decimalSeparator);
// The fields that follow bit 0 of register 0x47: Edit31, Edit30, and the
// source button's caption.
std::string HsyncCountText(uint8_t r47);
std::string VsyncCountText(uint8_t r47);
std::string SourceCaption(uint8_t r47);
std::string PolarityText(bool bitSet);  // "Positive" when set
// A field's text read as a decimal integer; empty or not a number: 0.
int32_t FieldNumber(const std::string& text);

}  // namespace vex
