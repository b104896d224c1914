#pragma once
// The 12-byte attribute record of one of the scaler's eight OSD windows, as
// the OSD page builds it from its fields, and the order it is written in
// through the OSD ports (device/OsdWrites.h).

#include <array>
#include <string>
#include <cstdint>
#include <vector>

#include "device/OsdWrites.h"

namespace vex {

// The fields of a window; each is an item index or a bit, positions in
// pixels.
struct OsdWindowFields {
    int window = 0;  // 0 .. 7
    int rowStart = 0, rowEnd = 0, colStart = 0, colEnd = 0;
    int width = 0, height = 0;  // item index: 0 stands for 1
    int shadowColor = 0, borderColor = 0, windowColor = 0;
    int rDirection = 0, gDirection = 0, bDirection = 0;
    int gradLevel = 0;
    int rEnable = 0, gEnable = 0, bEnable = 0;
    int gLevel = 0;  // item index: 0 stands for 8
    int gradFunction = 0, gradDirection = 0, shadowFunction = 0;
    int windowType = 0;
    int windowEnable = 0;
};

// Positions are 11 bits: below 0 gives 0, above 2047 gives 2047.
int ClampOsdPosition(int position);

// Entries 0 .. 3 of three bytes each (byte 0 of entry 3 is never written
// and stays 0). The positions are clamped first.
using OsdRecord = std::array<std::array<uint8_t, 3>, 4>;
OsdRecord BuildOsdRecord(const OsdWindowFields& fields);

// The eleven writes of a window's record, in order: entries 0 to 2 bytes 0,
// 1, 2, then entry 3 bytes 1 and 2. Byte b goes with the address high byte
// 0x01 + 0x40 b and entry n with the address low byte 4 window + n.
std::vector<OsdWrite> OsdRecordWrites(int window, const OsdRecord& record);

// "Factor: 0x38 0x35 ...": the twelve bytes in entry order, byte 0 of
// entry 3 as 00.
std::string OsdRecordText(const OsdRecord& record);

}  // namespace vex
