#pragma once
// The overdrive table's writes to the scaler, free of widgets: OD switched
// off on register page 3, marked cells one value at a time through the row,
// column and value registers, the whole table in blocks through the USB
// bridge, and OD switched on or off. Each call holds the bus for its run;
// the caller does the MCU halt and the model detection before.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/OdTable.h"

namespace platform {
class Clock;
}

namespace vex {

class BoardLink;

inline constexpr uint8_t kOdPage = 3;
inline constexpr uint8_t kOdControl = 0xA1;
inline constexpr uint8_t kOdRowRegister = 0xAE;
inline constexpr uint8_t kOdColumnRegister = 0xAF;
inline constexpr uint8_t kOdValuePort = 0xB0;
inline constexpr int kOdTableBytes = kOdCells - 1;  // the last cell is not written
inline constexpr int kOdBlockBytes = 33;

// The register that selects the OD registers' page: 0xA0 on model 6, 0x9F
// on the others.
uint8_t ODPageRegister(uint8_t scalerType);

struct OdCellWrite {
    int row = 0;
    int column = 0;
    uint8_t value = 0;
};

// The first cell whose value lies outside -128 to 127, if any, as a message
// naming its levels.
std::optional<std::string> OdOutOfRange(const OdValues& values, const std::vector<int>& indices);

// Page 3 selected through pageRegister and OD switched off (0xA1 bits 7 and
// 6 cleared).
void OdSwitchOffForWrite(BoardLink& link, platform::Clock& clock, uint8_t pageRegister);
// Each cell through 0xAE (row, write bit), 0xAF (column) and 0xB0; progress
// gets the count written after each; then bit 7 of 0xAE cleared.
void OdWriteCells(BoardLink& link, const std::vector<OdCellWrite>& cells, const std::function<void(int)>& progress);
// The whole table (1088 bytes) in 33 bridge blocks to the debug slave's value
// port, whatever the link; progress after each block. False when the bridge
// did not take a block (the rest is not sent).
bool OdWriteTableUsb(BoardLink& link, platform::Clock& clock, uint8_t pageRegister,
                     std::span<const uint8_t, kOdTableBytes> bytes, const std::function<void(int)>& progress);
// 0xA0 := 3 on every model, then 0xA1 bits 7 and 6 set or cleared.
void OdSwitch(BoardLink& link, platform::Clock& clock, bool on);

}  // namespace vex
