#include "link/Delay.h"

#include <atomic>

namespace vex {

namespace {
// The one process-wide knob the test suites may turn (see the header).
std::atomic<unsigned> spinPercent{100};
}  // namespace

void SetSpinPercentForTests(unsigned percent) { spinPercent.store(percent); }

void SpinTurns(uint64_t turns) {
    unsigned percent = spinPercent.load(std::memory_order_relaxed);
    if (percent != 100) turns = turns * percent / 100;
    // Each turn stores to a volatile, so the compiler must run every turn.
    volatile uint64_t sink = 0;
    for (uint64_t i = 0; i < turns; ++i) sink = i;
    (void)sink;
}

void BusyWait(int32_t count) {
    if (count <= 0) return;
    SpinTurns(static_cast<uint64_t>(count) * 100000u);
}

}  // namespace vex
