#pragma once
// The scaler's overdrive memory and its writes, free of widgets: 33 x 33
// corrections behind three registers of register page 3 (the row with its
// write bit, the column, the value port), OD switched off and on through the
// page's control register, marked cells one value at a time, and the whole
// table streamed through the USB bridge. Each call holds the bus for its
// run and stops at the first register access the link reports as failed
// (returning false); the caller does the MCU halt and the model detection
// before.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

inline constexpr int kOdSize = 33;
inline constexpr int kOdCells = kOdSize * kOdSize;  // 1089

// The register map.
inline constexpr uint8_t kOdPage = 3;
inline constexpr uint8_t kOdControl = 0xA1;        // bits 7 and 6: OD on
inline constexpr uint8_t kOdRowRegister = 0xAE;    // row - 1, bit 7: write mode
inline constexpr uint8_t kOdColumnRegister = 0xAF;  // column - 1, bits 7 and 6 set
inline constexpr uint8_t kOdValuePort = 0xB0;
inline constexpr int kOdTableBytes = kOdCells - 1;  // the last cell is not written
inline constexpr int kOdBlockBytes = 33;

// The register that selects the OD registers' page: the model row's (the
// fallback model's for no model).
uint8_t ODPageRegister(uint8_t scalerType);

struct OdCellWrite {
    int row = 0;
    int column = 0;
    uint8_t value = 0;
};

// Page 3 selected through pageRegister and OD switched off (0xA1 bits 7 and
// 6 cleared).
bool OdSwitchOffForWrite(BoardBus bus, platform::Clock& clock, uint8_t pageRegister);
// Each cell through 0xAE (row, write bit), 0xAF (column) and 0xB0; progress
// gets the count written after each; then bit 7 of 0xAE cleared.
bool OdWriteCells(BoardBus bus, const std::vector<OdCellWrite>& cells, const std::function<void(int)>& progress);
// The whole table (1088 bytes) in 33 bridge blocks to the value port,
// whatever the link, between the register writes on the link; progress (in
// percent of 3300 / 1088 per block, as the bar counts it) after each block.
// False when a register access failed or the bridge did not take a block
// (the rest is not sent).
bool OdWriteTable(BoardBus bus, platform::Clock& clock, uint8_t pageRegister,
                  std::span<const uint8_t, kOdTableBytes> bytes, const std::function<void(int)>& progress);
// 0xA0 := 3 on every model, then 0xA1 bits 7 and 6 set or cleared.
bool OdSwitch(BoardBus bus, platform::Clock& clock, bool on);

}  // namespace vex
