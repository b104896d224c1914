#pragma once
// The manual phase window's commands on the scaler's SDRAM interface, free
// of widgets: the timing registers read, stepped by hand and applied, the
// RTC_WR switch, SDRAM words filled through the memory access port, and the
// overdrive test switches. Each holds the bus for its run; the accesses go
// through the run given, which stops at the first the link reports as
// failed and names it (the window tells it).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "device/PhaseSearchEngine.h"
#include "device/SdramInterface.h"

namespace vex {

class RegisterRun;

// The six timing registers the window shows, in its order: SDR_CAS_LATN,
// SDR_CLK_DLY and the four data delays.
inline constexpr std::array<uint8_t, 6> kManualTimingRegisters = {
    sdram::kMemType,         sdram::kClockDelay,      sdram::kDataDelay0,
    sdram::kDataDelay0 + 1, sdram::kDataDelay0 + 2, sdram::kDataDelay0 + 3};

// Page 4's six timing registers, as far as the run got.
std::array<uint8_t, 6> ReadManualTiming(RegisterRun& run);

// Page 4, then each register read and written back plus delta (8-bit wrap),
// then the timing applied. A register that was not read is not stepped.
struct TimingStep {
    std::vector<uint8_t> values;  // the values written, register by register
    bool applied = false;
};
TimingStep StepSdramTiming(RegisterRun& run, std::span<const uint8_t> registers, int delta);

// Page 4's RTC_WR set to value (0x88 enables, 0x00 disables), then the
// timing applied; false when it was not applied.
bool SetRtcWrite(RegisterRun& run, uint8_t value);

// "MCU access": the access buffer's 32 bytes set to value, then count words
// written from start on. Columns step by 4; a bank's end carries the
// column's place within a group of four into the next bank, bank 1's end
// into the next row; rows stop before 2048. This window packs the address
// as row >> 6 and row x 4 + bank, unlike the search (PackSearchAddress).
void FillSdramWords(RegisterRun& run, uint8_t value, int count, SdramAddress start);

// Page 3's buffer mode set to mode (sdram::kOdWithCompression, ...).
void SetBufferMode(RegisterRun& run, uint8_t mode);
// Page 3's overdrive and compression parameters (sdram::kOdCompressionParameters).
void SetOdCompressionParameters(RegisterRun& run);
// Every OD table cell but the last, rows outer, set to value through page 3.
void FillOdTable(RegisterRun& run, uint8_t value);
// The compression's comparison switched on: page 3's buffer mode and
// Vivaflow control read and written with their compare bits set.
void StartCompressionCompare(RegisterRun& run);

}  // namespace vex
