/*
 * Tests a global X11 hot-key grab against a private Xvfb server. The chord Ctrl+Alt+Space reaches
 * the grab while another client has the focus, whatever the lock keys are. A second client is
 * refused until the holder ungrabs. A display with no server is reported by name. Each test that
 * needs a server skips when Xvfb is not installed.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include "platform/X11HotKey.h"
#include "tests/support/XServer.h"

namespace {

using platform::X11HotKey;
namespace keysym = platform::keysym;
using testing_support::OtherXClient;
using testing_support::XvfbServer;

constexpr platform::HotKeyChord kCtrlAltSpace{.control = true, .alt = true, .keysym = keysym::kSpace};

// What the grab reports once its connection has had time to hear of a key.
X11HotKey::Events Heard(X11HotKey& grab) {
    // Waits up to 500 ms for the grab's connection to turn readable, then dispatches whatever has
    // arrived. The dispatch runs after a timeout too, so a chord that never came gives the kNone
    // that the first test's last check expects.
    pollfd readable{grab.FileDescriptor(), POLLIN, 0};
    ::poll(&readable, 1, 500);
    return grab.DispatchPending();
}

// A macro rather than a helper function, so that GTEST_SKIP and ASSERT_FALSE return from the test
// body itself and the server object lives in the test's own scope.
#define START_XVFB(server)                                              \
    XvfbServer server;                                                  \
    if (!server.Installed()) GTEST_SKIP() << "Xvfb is not installed";   \
    ASSERT_FALSE(server.Display().empty()) << server.Error()

TEST(X11HotKey, TheChordReachesTheGrabWhileAnotherWindowHasTheFocusWhicheverLocksAreOn) {
    START_XVFB(server);
    X11HotKey grab(server.Display());
    ASSERT_TRUE(grab.Connected()) << grab.Error();
    ASSERT_TRUE(grab.Grab(kCtrlAltSpace)) << grab.Error();
    OtherXClient other(server.Display());
    ASSERT_TRUE(other.HasFocus());

    // Each step toggles a lock, so the chord is tried with none, CapsLock,
    // CapsLock and NumLock, and NumLock alone.
    for (const uint32_t lock : {0u, keysym::kCapsLock, keysym::kNumLock, keysym::kCapsLock}) {
        SCOPED_TRACE(lock);
        if (lock != 0) other.Type({lock});
        other.Type({keysym::kControlL, keysym::kAltL, keysym::kSpace});
        EXPECT_EQ(Heard(grab), X11HotKey::Events::kKeyPressed);
        EXPECT_EQ(other.PressesOf(keysym::kSpace), 0) << "the grab takes the key from the focused window";
    }
    // Space alone, or with Ctrl only, is the focused window's.
    other.Type({keysym::kSpace});
    other.Type({keysym::kControlL, keysym::kSpace});
    // Neither press holds Alt, so the grab hears nothing and both Spaces go to the focused window.
    EXPECT_EQ(Heard(grab), X11HotKey::Events::kNone);
    EXPECT_EQ(other.PressesOf(keysym::kSpace), 2);
}

TEST(X11HotKey, ASecondClientIsRefusedUntilTheHolderLetsGo) {
    START_XVFB(server);
    X11HotKey first(server.Display());
    X11HotKey second(server.Display());
    ASSERT_TRUE(first.Grab(kCtrlAltSpace)) << first.Error();
    EXPECT_FALSE(second.Grab(kCtrlAltSpace));
    EXPECT_FALSE(second.Grabbed());
    EXPECT_EQ(second.Error(), "another program holds the hot key");
    EXPECT_TRUE(second.HeldByAnother());

    // Once the first client lets go, the second client's grab succeeds, and a chord typed by a
    // third client reaches it.
    first.Ungrab();
    EXPECT_TRUE(second.Grab(kCtrlAltSpace)) << second.Error();
    OtherXClient other(server.Display());
    other.Type({keysym::kControlL, keysym::kAltL, keysym::kSpace});
    EXPECT_EQ(Heard(second), X11HotKey::Events::kKeyPressed);
}

TEST(X11HotKey, NoServerAtTheDisplayIsNotConnectedAndSaysWhere) {
    // No server is expected at display number 65000, so the connection fails and every later call
    // reports that failure.
    X11HotKey grab(":65000");
    EXPECT_FALSE(grab.Connected());
    EXPECT_FALSE(grab.Grab(kCtrlAltSpace));
    EXPECT_EQ(grab.Error(), "cannot connect to the X display :65000");
}

}  // namespace
