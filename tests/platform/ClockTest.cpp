/*
 * Checks ManualClock, whose tick count, counter and sleep tally move only through Sleep, Advance
 * and counter-stepped reads, and SteadyClock, which must really wait at least the time asked.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenToldAndWrapsLikeATickCount) {
    ManualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(clock.TickCount(), 0xFFFFFFF0u);
    clock.Sleep(10);
    clock.Advance(16);
    // 0xFFFFFFF0 plus 10 slept and 16 advanced is 26 past the start, which wraps the 32-bit tick
    // count to 10, while the 64-bit counter keeps the unwrapped sum.
    EXPECT_EQ(clock.TickCount(), 10u);
    EXPECT_EQ(clock.TickCount() - 0xFFFFFFF0u, 26u);  // elapsed time across the wrap
    EXPECT_EQ(clock.SleptMs(), 10u);
    EXPECT_EQ(clock.PerformanceCounter() / clock.PerformanceFrequency(), (0xFFFFFFF0ll + 26) / 1000);
}

TEST(ClockTest, AManualCounterStepsOnEveryReadWhenAsked) {
    ManualClock clock;
    clock.SetCounterStep(2);
    EXPECT_EQ(clock.PerformanceCounter(), 0);
    EXPECT_EQ(clock.PerformanceCounter(), 2);
    // A busy-wait of 10 us ends after the reads that cover it.
    const int64_t start = clock.PerformanceCounter();
    // start reads 4 after the 0 and 2 above; the loop counts the reads of 6, 8, 10 and 12, and 14
    // ends it at a difference of 10.
    int reads = 0;
    while (clock.PerformanceCounter() - start < 10) ++reads;
    EXPECT_EQ(reads, 4);
    clock.SetCounterStep(0);
    EXPECT_EQ(clock.PerformanceCounter(), clock.PerformanceCounter());
}

TEST(ClockTest, SteadyClockSleepsAtLeastTheTimeAsked) {
    SteadyClock clock;
    const uint32_t startTick = clock.TickCount();
    const int64_t startCount = clock.PerformanceCounter();
    clock.Sleep(20);
    EXPECT_GE(clock.TickCount() - startTick, 20u);
    EXPECT_GE((clock.PerformanceCounter() - startCount) * 1000 / clock.PerformanceFrequency(), 20);
}

}  // namespace
}  // namespace platform
