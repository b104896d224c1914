#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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

TEST(UiTimerTest, SwitchingOnARunningTimerOrRepeatingItsIntervalDoesNotRestartIt) {
    Timer timer(10000, true);
    QThread::msleep(60);
    timer.SetEnabled(true);
    timer.SetInterval(10000);
    EXPECT_LE(timer.RemainingMs(), 9950);

    // Another interval, or off and on again, starts afresh.
    timer.SetInterval(20000);
    EXPECT_GT(timer.RemainingMs(), 19950);
    QThread::msleep(60);
    timer.SetEnabled(false);
    EXPECT_EQ(timer.RemainingMs(), -1);
    timer.SetEnabled(true);
    EXPECT_GT(timer.RemainingMs(), 19950);
}

TEST(UiTimerTest, IntervalZeroNeverFires) {
    Timer timer(0, true);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timer.Fire());
    ProcessEventsFor(50);
    EXPECT_EQ(ticks, 0);

    // The same timer with an interval fires on its own.
    timer.SetInterval(1);
    ProcessEventsFor(2000, [&] { return ticks >= 2; });
    EXPECT_GE(ticks, 2);
}

TEST(UiTimerTest, FireTicksAtOnceOnlyWhileTheTimerRuns) {
    Timer timer;  // 1000 ms, on
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        timer.SetEnabled(false);  // a one-shot step, as the windows use them
    };
    EXPECT_TRUE(timer.Fire());
    EXPECT_FALSE(timer.Fire());
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
    ProcessEventsFor(20);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace ui
