#include "link/Pacer.h"

namespace vex {

void Pacer::SpinTurns(uint64_t turns) {
    turnsAsked_.fetch_add(turns, std::memory_order_relaxed);
    if (percent_ != 100) turns = turns * percent_ / 100;
    // Each turn stores to a volatile, so the compiler must run every turn.
    volatile uint64_t sink = 0;
    for (uint64_t i = 0; i < turns; ++i) sink = i;
    (void)sink;
}

void Pacer::BusyWait(int32_t count) {
    if (count <= 0) return;
    SpinTurns(static_cast<uint64_t>(count) * 100000u);
}

}  // namespace vex
