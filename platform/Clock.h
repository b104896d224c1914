#pragma once
// Tick count, performance counter and sleep. Code that waits or measures time
// takes a Clock, so tests can hand it a ManualClock and control time.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps around after 2^32 ms.
    virtual uint32_t TickCount() = 0;
    // A high-resolution count and its counts per second.
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// The real time of the machine (monotonic; counts in nanoseconds).
class SteadyClock final : public Clock {
public:
    uint32_t TickCount() override;
    int64_t PerformanceCounter() override;
    int64_t PerformanceFrequency() override;
    void Sleep(uint32_t ms) override;
};

// Time that moves only when told: by Sleep and by Advance. The performance
// counter counts microseconds. Safe to use from several threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t startTick = 0);

    void Advance(uint32_t ms);
    // For delays shorter than a tick: the tick count moves once a whole
    // millisecond has gathered.
    void AdvanceMicroseconds(uint64_t us);
    // Total of all Sleep calls, so a test can see how long the code waited.
    uint64_t SleptMs() const;
    // Every read of the performance counter then moves time on by `us`, so
    // busy-waits on the counter end, with the length they asked for.
    void SetCounterStep(uint64_t us);

    uint32_t TickCount() override;
    int64_t PerformanceCounter() override;
    int64_t PerformanceFrequency() override;
    void Sleep(uint32_t ms) override;

private:
    std::atomic<uint64_t> nowUs_;
    std::atomic<uint64_t> sleptMs_{0};
    std::atomic<uint64_t> counterStepUs_{0};
};

}  // namespace platform
