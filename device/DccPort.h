#pragma once
// The scaler's dynamic contrast (DCC) registers as the DCC tab reaches
// them: its pages are the banks of the banked port every page shares
// (kGlobalBankedPort: the bank in bits 1-0 of 0xE4, the index at 0xE6, the
// data at 0xE7, which moves its own index on). Each holds the bus for its
// run; the accesses go through the run given, which stops at the first the
// link reports as failed and names it.

#include <cstdint>
#include <span>

namespace vex {

class RegisterRun;

// The page selected (the bank register read, its bank bits set to
// pageBits and written back, the index set to 0), then count bytes of the
// page read into destination (which holds at least count). False when the
// run stopped.
bool ReadDccPage(RegisterRun& run, uint8_t pageBits, int count, std::span<uint8_t> destination);
// The page selected, then the values written to the data port one after
// another. False when the run stopped.
bool WriteDccPage(RegisterRun& run, uint8_t pageBits, std::span<const uint8_t> values);

}  // namespace vex
