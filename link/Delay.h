#pragma once
// Busy-wait pacing of all bus traffic. Timing is by loop counts, not clocks:
// one BusyWait unit is 100,000 empty loop turns on the calling thread.

#include <cstdint>

namespace vex {

// Spins the given number of empty loop turns; the counter is volatile so the
// compiler cannot drop or shorten the loop.
void SpinTurns(uint64_t turns);

// Scales every SpinTurns call (percent, 100 by default). Only tests lower it,
// so that they do not burn seconds in delay loops; programs never call it.
void SetSpinPercentForTests(unsigned percent);

// Spins count units of 100,000 turns; a count of 0 or below returns at once.
void BusyWait(int32_t count);

}  // namespace vex
