/*
 * Implements the real clock on std::chrono::steady_clock, and a test clock whose single
 * microsecond count drives tick count, counter and sleep alike.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

std::chrono::steady_clock::duration SinceStart() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace

uint32_t SteadyClock::TickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SinceStart()).count();
    // Keeping the low 32 bits of the millisecond count gives the wrap every 2^32 ms, about 49.7
    // days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

int64_t SteadyClock::PerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SinceStart()).count();
}

int64_t SteadyClock::PerformanceFrequency() { return 1'000'000'000; }

void SteadyClock::Sleep(uint32_t ms) {
    if (ms == 0) {
        // A zero-length sleep still yields, so a polling loop on Sleep(0) lets other threads run.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(uint32_t startTick) : nowUs_(uint64_t{startTick} * 1000) {}

void ManualClock::Advance(uint32_t ms) { nowUs_ += uint64_t{ms} * 1000; }

void ManualClock::AdvanceMicroseconds(uint64_t us) { nowUs_ += us; }

uint64_t ManualClock::SleptMs() const { return sleptMs_; }

uint32_t ManualClock::TickCount() { return static_cast<uint32_t>(nowUs_.load() / 1000); }

void ManualClock::SetCounterStep(uint64_t us) { counterStepUs_ = us; }

// fetch_add returns the time before the step, so each read sees the time and then moves it on by
// counterStepUs_.
int64_t ManualClock::PerformanceCounter() { return static_cast<int64_t>(nowUs_.fetch_add(counterStepUs_)); }

int64_t ManualClock::PerformanceFrequency() { return 1'000'000; }

void ManualClock::Sleep(uint32_t ms) {
    sleptMs_ += ms;
    // Sleep also moves time, so a timeout loop that sleeps reaches its deadline.
    nowUs_ += uint64_t{ms} * 1000;
}

}  // namespace platform
