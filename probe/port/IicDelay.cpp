/*
 * Turns I2C bit timing into loop counts. CalibrateDelay times runs of a DelayLoop on the clock's
 * performance counter, doubling the run each time, then sets the half-bit and long counts from
 * IicSpeed. The delay calls just spin those counts. Until CalibrateDelay has run both counts are
 * 0, so every delay is empty.
 */
#include "probe/port/IicDelay.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"

namespace probe {

namespace {

constexpr double kHalfBitUnitSeconds = 5e-6;
constexpr double kMeasureSeconds = 0.02;
constexpr int32_t kMostMeasureTurns = 1 << 30;
constexpr int kHalfBitsPerLongDelay = 6;

}  // namespace

void BusyDelayLoop::Spin(int32_t turns) {
    // Volatile keeps the loop from being removed; because it starts at 1, a count of 1 or less
    // spins no turns.
    volatile int32_t i = 1;
    while (i < turns) i = i + 1;
}

VirtualDelayLoop::VirtualDelayLoop(platform::ManualClock& clock, std::vector<std::string>* trace)
    : clock_(clock), trace_(trace) {}

void VirtualDelayLoop::Spin(int32_t turns) {
    if (turns > 0) clock_.AdvanceMicroseconds(static_cast<uint64_t>(turns));
    // Appended, not "w" + temporary: GCC 12 warns falsely (-Wrestrict) on that.
    if (trace_ != nullptr) trace_->push_back(std::string("w").append(std::to_string(turns)));
}

Iic::Iic(platform::Clock& clock, DelayLoop& loop) : clock_(clock), loop_(loop) {}

void Iic::CalibrateDelay() {
    const double frequency = static_cast<double>(clock_.PerformanceFrequency());
    // On a VirtualDelayLoop each turn is one microsecond, so the runs stop at 32768 turns
    // (0.032768 s) and the base is round(32768 × 5e-6 / 0.032768) = 5 turns; at IicSpeed 2 that
    // gives BitDelayCount 10 and LongDelayCount 60.
    int32_t turns = 1024;
    double seconds = 0;
    for (;;) {
        const int64_t start = clock_.PerformanceCounter();
        loop_.Spin(turns);
        seconds = static_cast<double>(clock_.PerformanceCounter() - start) / frequency;
        if (seconds >= kMeasureSeconds || turns >= kMostMeasureTurns) break;
        turns *= 2;
    }
    // A clock that did not move leaves the longest run measured as "fast".
    const double base = seconds > 0 ? std::round(turns * kHalfBitUnitSeconds / seconds) : turns;
    const double bit = base * IicSpeed;
    // The caps keep both counts, and the long one after its factor of six, within int32_t.
    BitDelayCount = static_cast<int32_t>(std::min(bit, 2.0e8));
    LongDelayCount = static_cast<int32_t>(std::min(bit * kHalfBitsPerLongDelay, 2.0e9));
}

void Iic::BitDelay() { loop_.Spin(BitDelayCount); }

void Iic::Delay() { BitDelay(); }

void Iic::LongDelay() { loop_.Spin(LongDelayCount); }

void Iic::LongDelay26() {
    for (int i = 0; i < 26; ++i) LongDelay();
}

void Iic::LongDelay101() {
    for (int i = 0; i < 101; ++i) LongDelay();
}

void Iic::LongDelay201() {
    for (int i = 0; i < 201; ++i) LongDelay();
}

}  // namespace probe
