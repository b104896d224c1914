// The bound a read-back after a write is tried within: in time on the
// clock, whatever one try costs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/Clock.h"
#include "platform/WriteCycleWait.h"

namespace {

// A part ready readyMs after the write, read by tries that each take tryMs
// on the clock (bytes on a bus take time, and a try reads a part that
// turns ready meanwhile as it was when the try began, as the first bytes
// of a long read-back are).
struct ReadBackCase {
    const char* name;
    uint32_t readyMs;
    uint32_t tryMs;
    bool read;        // a try found the part ready
    int tries;        // how many tries were made
};

TEST(WriteCycleWait, AReadBackIsTriedUntilATryBeganOnceTheBoundHadPassed) {
    using platform::kWriteCycleBoundMs;
    const ReadBackCase cases[] = {
        {"ready at once: one try, no wait", 0, 0, true, 1},
        {"ready after 10 ms, quick tries", 10, 0, true, 11},
        {"never ready, quick tries: the bound in time, not forever", UINT32_MAX, 0, false,
         static_cast<int>(kWriteCycleBoundMs) + 1},
        // One try outlasts the bound: it began while the part was still
        // busy, so one more goes once the part has had the bound.
        {"ready after 10 ms, each try longer than the bound", 10, 3 * kWriteCycleBoundMs, true, 2},
        {"never ready, each try longer than the bound", UINT32_MAX, 3 * kWriteCycleBoundMs, false, 2},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock(1000);
        const uint32_t written = clock.TickCount();
        int tries = 0;
        const bool read = platform::RetryWithinWriteCycle(clock, [&] {
            ++tries;
            const bool ready = clock.TickCount() - written >= c.readyMs;
            clock.Advance(c.tryMs);
            return ready;
        });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(tries, c.tries);
        EXPECT_LE(clock.SleptMs(), kWriteCycleBoundMs) << "the pauses stay within the bound";
    }
}

// On the machine's clock, where every try takes its own time: a part that
// never reads as written is given up within the bound and a try or two.
TEST(WriteCycleWait, OnTheMachinesClockAPartThatNeverAnswersIsGivenUpInTime) {
    platform::SteadyClock clock;
    int tries = 0;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::RetryWithinWriteCycle(clock, [&] {
        ++tries;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return false;
    }));
    EXPECT_GE(tries, 2) << "a try that began before the bound is followed by one more";
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
}

// A verify of many blocks waits once in all: once the bound has passed
// each block gets one try, and a block that reads as written at once
// costs no pause.
TEST(WriteCycleWait, ADeadlineSharedByManyReadsWaitsOnceInAll) {
    platform::ManualClock clock;
    platform::WriteCycleDeadline deadline(clock);
    int tries = 0;
    EXPECT_FALSE(deadline.Retry([&] {
        ++tries;
        return false;
    }));
    const uint64_t slept = clock.SleptMs();
    EXPECT_LE(slept, platform::kWriteCycleBoundMs);
    tries = 0;
    EXPECT_FALSE(deadline.Retry([&] {
        ++tries;
        return false;
    }));
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(deadline.Retry([] { return true; }));
    EXPECT_EQ(clock.SleptMs(), slept);
}

}  // namespace
