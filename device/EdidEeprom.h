#pragma once
// The EDID EEPROM on the board as the EDID window reaches it, free of
// widgets: one byte written from the grid, the image read, and the image
// written page by page and read back. Only a link that carries plain I2C
// (the printer port in IIC mode and the USB bridge) reads or writes the
// part whole; over RS-232 a byte goes as an MCU write frame.

#include <cstdint>
#include <span>

#include "device/BoardBus.h"
#include "platform/WriteCycleWait.h"

namespace platform {
class Clock;
}

namespace vex {

// Attempts of one page write before giving up.
inline constexpr int kEdidWriteAttempts = 50;
// Pause after a refused attempt on the printer port, as acknowledge polling
// pauses, so that 50 attempts outlast the slowest write cycle.
inline constexpr uint32_t kEdidRetryPauseMs = platform::kWriteCyclePollPauseMs;

enum class EdidWrite { Written, NotSent, ReadBackDiffers };

// One byte at offset of the part at slave. On the printer port the part's
// write cycle is then waited out, so the next access finds it ready. NotSent
// when the link reports the write as failed (not acknowledged on the
// printer port, not delivered through the bridge, over RS-232 the serial
// port not opened or the frame not written) or the part never answered
// again; an MCU write frame has no reply and counts as sent once it went
// out (the MCU writes the part itself). A link that carries plain I2C then
// reads the byte back (a write-protected part acknowledges and keeps its
// own), again while it fails or differs within the write-cycle bound (over
// the bridge, which reports no acknowledge, that is the wait for the part):
// ReadBackDiffers when it is another or cannot be read.
EdidWrite WriteEdidByte(BoardBus bus, platform::Clock& clock, uint8_t slave, uint8_t offset, uint8_t value);

// The first bytes.size() bytes of the part; false when the link carries no
// such read or a transfer failed (the bytes are then not the part's).
bool ReadEdid(BoardBus bus, uint8_t slave, std::span<uint8_t> bytes);

// The image in pages of pageSize bytes (on the printer port each page sent
// again while the part is still busy with the one before; over the bridge
// each page read back until it comes as written before the next goes),
// then read back into a buffer of its own and compared, again while it
// fails or differs within the write-cycle bound. A link that carries no
// such write reads as differing.
EdidWrite WriteAndVerifyEdid(BoardBus bus, platform::Clock& clock, uint8_t slave, std::span<const uint8_t> image,
                             int pageSize);

}  // namespace vex
