#pragma once
// Busy-wait pacing of all bus traffic. Timing is by loop counts, not clocks:
// one BusyWait unit is 100,000 empty loop turns on the calling thread. The
// program makes one pacer at full speed; tests make one that spins less (or
// not at all) and still see every turn that was asked for.

#include <atomic>
#include <cstdint>

namespace vex {

class Pacer {
public:
    // percent scales every spin: 100 for the program, 0 in tests.
    explicit Pacer(unsigned percent = 100) : percent_(percent) {}
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    // Spins the given number of empty loop turns.
    void SpinTurns(uint64_t turns);
    // Spins count units of 100,000 turns; a count of 0 or below returns at once.
    void BusyWait(int32_t count);

    // Every turn asked for so far, before scaling.
    uint64_t TurnsAsked() const { return turnsAsked_.load(std::memory_order_relaxed); }

private:
    const unsigned percent_;
    std::atomic<uint64_t> turnsAsked_{0};
};

}  // namespace vex
