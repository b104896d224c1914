#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/StartProgram.h"
#include "platform/TerminationSignals.h"
#include "tests/support/DefaultSignalActions.h"

namespace {

void OtherHandler(int) {}

// Each of the three signals, raised in this process, lands in the pipe and
// the process goes on; the actions in place before come back when the object
// goes.
TEST(TerminationSignals, EachSignalIsReadFromThePipeAndTheEarlierActionsComeBack) {
    const testing_support::DefaultSignalActions defaults;
    struct sigaction other {};
    other.sa_handler = OtherHandler;
    sigemptyset(&other.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &other, &before), 0);
    {
        platform::TerminationSignals endSignals;
        ASSERT_GE(endSignals.WatchedDescriptor(), 0);
        EXPECT_TRUE(endSignals.Take().empty());
        // One SIGTERM or SIGINT is no second request yet.
        for (const int number : {SIGHUP, SIGTERM, SIGHUP}) std::raise(number);
        EXPECT_EQ(endSignals.Take(), (std::vector<int>{SIGHUP, SIGTERM, SIGHUP}));
        EXPECT_TRUE(endSignals.Take().empty());
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, &before, &now), 0);
    EXPECT_EQ(now.sa_handler, OtherHandler);
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    // A new object starts counting afresh; a signal ignored before (nohup's
    // SIGHUP) stays ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, nullptr), 0);
    {
        platform::TerminationSignals again;
        std::raise(SIGHUP);
        std::raise(SIGINT);
        EXPECT_EQ(again.Take(), std::vector<int>{SIGINT});
    }
    ASSERT_EQ(::sigaction(SIGHUP, &before, nullptr), 0);
}

// The second SIGTERM or SIGINT ends the process at once, by the signal's own
// default action; SIGHUP, which an ending session sends behind its SIGTERM,
// never does.
TEST(TerminationSignalsDeathTest, ASecondRequestToEndEndsTheProcessAtOnce) {
    struct Case {
        std::vector<int> raised;
        int killedBy;  // 0: the process lives on
    };
    const Case cases[] = {
        {{SIGTERM, SIGTERM}, SIGTERM},
        {{SIGINT, SIGTERM}, SIGTERM},
        {{SIGHUP, SIGTERM, SIGINT}, SIGINT},
        {{SIGTERM, SIGHUP, SIGHUP}, 0},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        const auto raiseAll = [&c] {
            const testing_support::DefaultSignalActions defaults;
            platform::TerminationSignals endSignals;
            for (const int number : c.raised) std::raise(number);
            std::_Exit(endSignals.Take().size() == c.raised.size() ? 7 : 8);
        };
        if (c.killedBy != 0) {
            EXPECT_EXIT(raiseAll(), testing::KilledBySignal(c.killedBy), "") << c.raised.size();
        } else {
            EXPECT_EXIT(raiseAll(), testing::ExitedWithCode(7), "");
        }
    }
}

// While installed, a write to a pipe nobody reads fails instead of ending
// the process; a program started from here gets SIGPIPE's default action.
TEST(TerminationSignals, ABrokenPipeFailsTheWriteHereButNotInAProgramStartedHere) {
    platform::TerminationSignals endSignals;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 'x';
    EXPECT_EQ(::write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
    std::string error;
    EXPECT_EQ(platform::RunProgram("/bin/sh", {"-c", "kill -PIPE $$; exit 0"}, &error), 128 + SIGPIPE) << error;
}

}  // namespace
