#pragma once
// A part on the PC's bus that may be a serial EEPROM, waited out after a
// write so that the next access finds it ready. Over the printer port the
// part is polled with its address until it acknowledges again. The bridge
// reports no acknowledge (a read of a part in its write cycle comes back
// as FF there, unless the bridge polls by itself), so there the bytes just
// written are read back until they come as written. Both within the one
// bound of platform/WriteCycleWait.h.

#include <cstdint>
#include <span>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

// Acknowledge polling over the printer port; false when the part did not
// answer within the bound.
bool WaitOutWriteCycle(BoardBus bus, platform::Clock& clock, uint8_t device);

// The write of bytes at offset of device (at most 16, inside one page)
// waited out on the link in use: acknowledge polling where the link reports
// acknowledge, else the bytes read back until they come as written (bytes
// that are all FF, which a part that does not answer reads as too, after
// the longest write cycle). False when the part did not answer, or did not
// read back as written, within the bound.
bool WaitOutWrite(BoardBus bus, platform::Clock& clock, uint8_t device, uint8_t offset,
                  std::span<const uint8_t> bytes);

}  // namespace vex
