#pragma once
// The scaler's access ports, per model slot: an index register and the data
// register right after it reach a run of internal sub-registers. The read-all
// dump reads each port as a list of sub-register values, and the dump compare
// recognises those lists again. Constant data; every lookup takes the slot
// (ModelSlot) and the page mask it tests against: 1 << page for a page, 1 for
// the non-paged registers, the last page's bit for the global section.

#include <cstdint>
#include <span>

namespace vex {

constexpr int kAccessPortSlots = 16;

struct AccessPortEntry {
    uint8_t indexRegister;
    uint8_t startValue;  // 0x00 or 0x80, ORed into every index written
    uint32_t pageMask;   // bit p: the port exists on page p
    int length;          // sub-registers the dump reads; 0 reads none
    uint8_t DataRegister() const { return static_cast<uint8_t>(indexRegister + 1); }
};

// The entries of a slot (none for slots 8 and 12-15, and outside 0-15).
std::span<const AccessPortEntry> AccessPortsOf(int32_t slot);
// The page count of the slot's model (1, 8, 13 or 17; 1 for an empty slot).
int AccessPortPageCount(int32_t slot);

// reg is the index or data register of a port of the slot whose mask shares
// a bit with pageMask; false for reg outside 0-255.
bool IsAccessPortReg(int32_t slot, int reg, uint32_t pageMask);
// reg is the data register of such a port.
bool IsAccessDataPort(int32_t slot, uint32_t pageMask, int reg);

struct AccessPortFound {
    int length = 0;
    uint8_t startValue = 0;
};
// The port of reg (index or data register) on pageMask: its length and start
// value; for 0xE6/0xE7 the length follows the mask (1 or 2: 23, 4: 144,
// 8: 1, else the entry's). No match: length 0, start 0.
AccessPortFound FindAccessPort(int32_t slot, uint32_t pageMask, int reg);

}  // namespace vex
