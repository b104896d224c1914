// The ppdev port's claim against a model of the kernel's parport sharing
// (tests/support/ModelParport: no ppdev device can be opened here): one
// holder at a time, a claimant queued and asleep until a signal, ppdev's
// one lock around every request, a release handing the port to the first
// queued file.

#include "platform/PpdevCalls.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <linux/ppdev.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/TerminationSignals.h"
#include "tests/support/ModelParport.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using Outcome = PortClaimResult::Outcome;

using testing_support::ModelParport;

milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

// A claim while another program holds the port waits the bound, then
// leaves the kernel's queue, so the port is not handed to a file that no
// longer waits; once the holder lets go it is granted, its registers answer
// only while it is, and each claim is released once: no request goes to the
// device without the port.
TEST(PpdevPortIoTest, AClaimWaitsTheBoundLeavesTheQueueAndIsGrantedWhenTheHolderLetsGo) {
    ModelParport kernel;
    PortIoOpen opened = OpenPpdevPortIo("/dev/parport0", 0x378, kernel);
    ASSERT_NE(opened.port, nullptr) << opened.error;
    PortIo& port = *opened.port;
    const int other = kernel.OtherClaims();
    ASSERT_GE(other, 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Claim(milliseconds(200)).outcome, Outcome::Busy);
    EXPECT_GE(Since(start).count(), 200);
    EXPECT_LT(Since(start).count(), 2000);
    EXPECT_EQ(kernel.Queued(), 0u) << "the timed-out claim left the queue";
    port.WritePort(0x378, 0x8F);
    EXPECT_EQ(port.ReadPort(0x379), std::nullopt) << "no register answers without a claim";
    kernel.OtherReleases(other);
    EXPECT_FALSE(kernel.HeldByNobodyClaiming());

    ASSERT_TRUE(port.Claim(milliseconds(1000)).Granted());
    port.WritePort(0x378, 0x8F);
    EXPECT_EQ(port.ReadPort(0x378), 0x8F);
    EXPECT_EQ(port.ReadPort(0x379), 0x80);
    port.Release();
    port.Release();
    // Let go: another program's claim is granted at once.
    ASSERT_FALSE(kernel.Held());
    const int next = kernel.OtherClaims();
    EXPECT_GE(next, 0);
    EXPECT_EQ(port.ReadPort(0x379), std::nullopt);
    kernel.OtherReleases(next);
    EXPECT_EQ(kernel.QueuedTwice(), 0);
    EXPECT_EQ(kernel.RefusedRequests(), 0) << "a request without the port";
}

// ppdev keeps every request of every file waiting while a claim sleeps: the
// holder, a program outside the tool set in the middle of a run, can neither
// go on nor let go until the claim gives up. So the claim is made in short
// tries: the holder's requests are served between them (one request waits
// behind one sleep at most), the claim ends at its bound, leaves the queue,
// and the holder goes on.
TEST(PpdevPortIoTest, AClaimBesideAHolderInTheMiddleOfARunEndsAtItsBound) {
    ModelParport kernel;
    PortIoOpen opened = OpenPpdevPortIo("/dev/parport0", 0x378, kernel);
    ASSERT_NE(opened.port, nullptr) << opened.error;
    const int other = kernel.OtherClaims();
    ASSERT_GE(other, 0);
    std::atomic<bool> done{false};
    std::atomic<int> requests{0};
    std::thread run([&] {
        unsigned char status = 0;
        while (!done) {
            if (kernel.Request(other, PPRSTATUS, &status) == 0) ++requests;
        }
    });
    while (requests == 0) std::this_thread::sleep_for(milliseconds(1));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(opened.port->Claim(milliseconds(300)).outcome, Outcome::Busy);
    EXPECT_GE(Since(start).count(), 300);
    EXPECT_LT(Since(start).count(), 2000);
    EXPECT_EQ(kernel.Queued(), 0u);
    const int after = requests;
    while (requests == after) std::this_thread::sleep_for(milliseconds(1));
    EXPECT_GE(kernel.RequestsBehindASleepingClaim(), 2) << "the holder was served between the tries";
    done = true;
    run.join();
    kernel.OtherReleases(other);
    EXPECT_FALSE(kernel.HeldByNobodyClaiming());
}

// A signal that is not the claim's timer (SIGTERM at a logout, whose
// handler restarts what it can: ppdev's claim is never restarted) ends the
// kernel's sleep early, the file still queued. Claiming again on that file
// would queue it a second time; the claim goes on from a new open instead,
// still bounded, and leaves nothing queued.
TEST(PpdevPortIoTest, AClaimInterruptedByAnotherSignalGoesOnWithoutQueueingTheFileTwice) {
    TerminationSignals endSignals;
    ModelParport kernel;
    PortIoOpen opened = OpenPpdevPortIo("/dev/parport0", 0x378, kernel);
    ASSERT_NE(opened.port, nullptr) << opened.error;
    const int other = kernel.OtherClaims();
    ASSERT_GE(other, 0);

    PortClaimResult result;
    milliseconds waited{};
    std::thread claimer([&] {
        const auto start = std::chrono::steady_clock::now();
        result = opened.port->Claim(milliseconds(600));
        waited = Since(start);
    });
    while (kernel.Queued() == 0) std::this_thread::sleep_for(milliseconds(5));
    std::this_thread::sleep_for(milliseconds(50));
    ::pthread_kill(claimer.native_handle(), SIGTERM);
    claimer.join();
    EXPECT_EQ(endSignals.Take(), std::vector<int>{SIGTERM});
    EXPECT_EQ(result.outcome, Outcome::Busy);
    EXPECT_GE(waited.count(), 600) << "the claim went on after the signal";
    EXPECT_EQ(kernel.QueuedTwice(), 0);
    EXPECT_EQ(kernel.Queued(), 0u);
    kernel.OtherReleases(other);
    EXPECT_FALSE(kernel.HeldByNobodyClaiming());
    EXPECT_TRUE(opened.port->Claim(milliseconds(1000)).Granted());
}

}  // namespace
}  // namespace platform
