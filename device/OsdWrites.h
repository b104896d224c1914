#pragma once
// The scaler's OSD ports and the writes through them: every OSD byte goes
// as three register writes, the address high byte to 0x90, the low byte to
// 0x91 and the data to 0x92. Over a link that speaks frames (RS-232) the
// registers are written by MCU frames, otherwise by the debug slave.

#include <cstdint>
#include <string>
#include <vector>

#include "device/BoardBus.h"

namespace vex {

inline constexpr uint8_t kOsdAddressHighPort = 0x90;
inline constexpr uint8_t kOsdAddressLowPort = 0x91;
inline constexpr uint8_t kOsdDataPort = 0x92;

// One OSD write: the three port values.
struct OsdWrite {
    uint8_t addressHigh;
    uint8_t addressLow;
    uint8_t data;
    bool operator==(const OsdWrite&) const = default;
};

// The MCU halted twice, then the writes, each port write followed by its
// pause. A whole record also pauses before the first write and, over
// frames, after the last. The writes stop at the first the link reports as
// failed (over frames: the serial port did not open, or a frame could not
// be written; the MCU answers none): the text says which ("writing register
// 0x92 failed", "the serial port could not be opened"); empty when all went
// out.
std::string WriteOsd(BoardBus bus, const std::vector<OsdWrite>& writes, bool wholeRecord);

}  // namespace vex
