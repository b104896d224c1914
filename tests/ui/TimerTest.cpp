#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/Clock.h"

namespace ui {
namespace {

// Handles events for up to maxMs, or until done() holds.
void ProcessEventsFor(int maxMs, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < maxMs && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

TEST(UiTimerTest, OnlyANewIntervalSwitchingOnOrFireRestartTheInterval) {
    // Starts just before the tick count wraps, which must not matter.
    platform::ManualClock clock(0xFFFFFFFFu - 20);
    Timer timer(10000, true, &clock);
    EXPECT_EQ(timer.RemainingMs(), 10000);
    clock.Advance(60);
    timer.SetEnabled(true);
    timer.SetInterval(10000);
    EXPECT_EQ(timer.RemainingMs(), 9940);
    EXPECT_EQ(timer.Starts(), 1);

    // Another interval, or off and on again, or Fire starts afresh.
    timer.SetInterval(20000);
    EXPECT_EQ(timer.RemainingMs(), 20000);
    clock.Advance(60);
    EXPECT_EQ(timer.RemainingMs(), 19940);
    timer.SetEnabled(false);
    EXPECT_EQ(timer.RemainingMs(), -1);
    clock.Advance(500);
    timer.SetEnabled(true);
    EXPECT_EQ(timer.RemainingMs(), 20000);
    clock.Advance(700);
    EXPECT_TRUE(timer.Fire());
    EXPECT_EQ(timer.RemainingMs(), 20000);
    EXPECT_EQ(timer.Starts(), 4);

    // Overdue (the event loop was busy): nothing left, never less.
    clock.Advance(25000);
    EXPECT_EQ(timer.RemainingMs(), 0);
}

TEST(UiTimerTest, IntervalZeroNeverFires) {
    platform::ManualClock clock;
    Timer timer(0, true, &clock);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timer.Fire());
    ProcessEventsFor(50);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(timer.Starts(), 0);

    // The same timer with an interval fires on its own, in real time; each
    // tick begins the next interval on the timer's clock without counting as
    // a fresh start.
    timer.SetInterval(5);
    clock.Advance(5);
    EXPECT_EQ(timer.RemainingMs(), 0);
    ProcessEventsFor(2000, [&] { return ticks >= 2; });
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(timer.RemainingMs(), 5);
    EXPECT_EQ(timer.Starts(), 1);
}

TEST(UiTimerTest, FireTicksAtOnceOnlyWhileTheTimerRuns) {
    QElapsedTimer made;
    made.start();
    Timer timer;  // 1000 ms, on; without a clock, Qt's own time left
    // Less whatever real time passed since (a loaded machine may take long).
    EXPECT_GT(timer.RemainingMs(), 900 - made.elapsed());
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        timer.SetEnabled(false);  // a one-shot step, as the windows use them
    };
    EXPECT_TRUE(timer.Fire());
    EXPECT_FALSE(timer.Fire());
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.RemainingMs(), -1);
    ProcessEventsFor(20);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace ui
