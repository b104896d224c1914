/*
 * Checks how the main window's DebugStopTimer follows the link check. A passed McuStopAndCheck
 * sets LinkChecked and starts the timer, and its single tick clears LinkChecked and switches the
 * timer off. After McuRun, a second passed check while the timer is still running leaves the
 * pending tick where it was instead of restarting it.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "bench/Mainform.h"
#include "tests/support/VexFixture.h"

namespace {

using testing_support::VexFixture;

TEST(MainWindowDebugStopTimer, APassedLinkCheckIsTrustedUntilTheTickWhichSwitchesTheTimerOff) {
    VexFixture f;
    f.app.CreateWindows();
    ui::Timer& timer = f.app.fMainForm->DebugStopTimer;
    ASSERT_FALSE(timer.Enabled());
    ASSERT_EQ(f.app.link.McuStopAndCheck(vex::kCommIic), 1);
    EXPECT_EQ(f.app.link.LinkChecked, 1);
    ASSERT_TRUE(timer.Running());
    EXPECT_TRUE(timer.Fire());
    EXPECT_EQ(f.app.link.LinkChecked, 0);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.Fire()) << "one tick per passed check";
}

TEST(MainWindowDebugStopTimer, AnotherPassedCheckWhileItRunsDoesNotPostponeTheTick) {
    VexFixture f;
    f.app.CreateWindows();
    ui::Timer& timer = f.app.fMainForm->DebugStopTimer;
    ASSERT_EQ(f.app.link.McuStopAndCheck(vex::kCommIic), 1);
    QThread::msleep(60);
    f.app.link.McuRun(vex::kCommIic);  // ends the trust early; the next check runs in full
    ASSERT_EQ(f.app.link.McuStopAndCheck(vex::kCommIic), 1);
    EXPECT_LE(timer.RemainingMs(), 59950);
}

}  // namespace
