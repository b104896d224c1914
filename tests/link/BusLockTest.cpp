// The bus lock: what the link has to tell the user waits until the
// outermost holder lets go, on that holder's thread.

#include "link/BusLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Nested lock_guards on one thread: callbacks queued under either level wait for the outer guard's
// release, then run in the order queued, and the second one checks at run time that the bus is
// already free.
TEST(BusLock, MessagesWaitForTheOutermostReleaseAndRunInOrder) {
    vex::BusLock lock;
    std::vector<std::string> told;
    EXPECT_FALSE(lock.HeldByThisThread());
    {
        std::lock_guard outer(lock);
        {
            std::lock_guard inner(lock);
            lock.AfterRelease([&] { told.push_back("first"); });
        }
        EXPECT_TRUE(lock.HeldByThisThread()) << "the inner release keeps the bus";
        lock.AfterRelease([&] {
            // The expected vector excludes "under the lock", so this passes only if queued
            // callbacks run after the bus is released.
            told.push_back(lock.HeldByThisThread() ? "under the lock" : "second");
        });
        EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(lock.HeldByThisThread());

    // With no holder, AfterRelease runs the callback inside the call, so back() can be checked at
    // once.
    lock.AfterRelease([&] { told.push_back("at once"); });
    EXPECT_EQ(told.back(), "at once");
}

TEST(BusLock, AnotherThreadDoesNotCountAsTheHolder) {
    vex::BusLock lock;
    std::lock_guard held(lock);
    bool otherHolds = true;
    // otherHolds starts true, so a false here can only come from the other thread's call.
    std::thread([&] { otherHolds = lock.HeldByThisThread(); }).join();
    EXPECT_FALSE(otherHolds);
}

}  // namespace
