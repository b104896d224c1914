// The ppdev port's claim against a model of the kernel's parport sharing
// (no ppdev device can be opened here): one holder at a time; a claimant
// that finds the port held is queued and sleeps interruptibly; a release
// hands the port to the first queued file, whether or not it still waits;
// an interrupted claim stays queued; closing a file leaves the queue and
// lets go of a port it was handed.

#include "platform/PpdevCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/TerminationSignals.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using Outcome = PortClaimResult::Outcome;

class ModelParport final : public PpdevCalls {
public:
    ~ModelParport() override {
        for (auto& [fd, file] : files_) {
            ::close(file.wake[0]);
            ::close(file.wake[1]);
        }
    }

    int Open(const std::string&) override {
        const std::lock_guard lock(mutex_);
        File file;
        if (::pipe2(file.wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        const int fd = nextFd_++;
        files_[fd] = file;
        return fd;
    }

    void Close(int fd) override {
        const std::lock_guard lock(mutex_);
        const auto found = files_.find(fd);
        if (found == files_.end()) return;
        if (holder_ == fd) HandOnLocked();
        queue_.erase(std::remove(queue_.begin(), queue_.end(), fd), queue_.end());
        ::close(found->second.wake[0]);
        ::close(found->second.wake[1]);
        files_.erase(found);
    }

    int Request(int fd, unsigned long request, unsigned char* byte) override {
        std::unique_lock lock(mutex_);
        const auto found = files_.find(fd);
        if (found == files_.end()) return Fail(EBADF);
        File& file = found->second;
        if (request == PPCLAIM) return ClaimLocked(fd, lock);
        if (!file.claimed) return Fail(EINVAL);  // "claim the port first"
        switch (request) {
            case PPRELEASE:
                file.claimed = false;
                HandOnLocked();
                return 0;
            case PPWDATA: data_ = *byte; return 0;
            case PPWCONTROL: control_ = *byte; return 0;
            case PPRDATA: *byte = data_; return 0;
            case PPRCONTROL: *byte = control_; return 0;
            case PPRSTATUS: *byte = 0x80; return 0;
            default: return Fail(ENOTTY);
        }
    }

    // Another program: its own file, claimed and released by the test.
    int OtherClaims() {
        const int fd = Open("/dev/parport0");
        unsigned char none = 0;
        return Request(fd, PPCLAIM, &none) == 0 ? fd : -1;
    }
    void OtherReleases(int fd) {
        Request(fd, PPRELEASE, nullptr);
        Close(fd);
    }

    size_t Queued() {
        const std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // The port is handed to a file whose program claims nothing: nobody
    // else gets it until that file is closed.
    bool HeldByNobodyClaiming() {
        const std::lock_guard lock(mutex_);
        return holder_ >= 0 && !files_[holder_].claimed;
    }
    // Claims made again on a file that was still queued: the kernel links
    // such a file into its list a second time (to itself), and the list
    // keeps pointing at it after the file is closed.
    int QueuedTwice() {
        const std::lock_guard lock(mutex_);
        return queuedTwice_;
    }

private:
    struct File {
        std::array<int, 2> wake{-1, -1};
        bool claimed = false;
    };

    static int Fail(int code) {
        errno = code;
        return -1;
    }

    int ClaimLocked(int fd, std::unique_lock<std::mutex>& lock) {
        if (files_[fd].claimed) return Fail(EINVAL);
        if (holder_ < 0 || holder_ == fd) {
            holder_ = fd;
            files_[fd].claimed = true;
            return 0;
        }
        if (std::find(queue_.begin(), queue_.end(), fd) != queue_.end()) ++queuedTwice_;
        queue_.push_back(fd);
        const int wake = files_[fd].wake[0];
        for (;;) {
            lock.unlock();
            pollfd woken{wake, POLLIN, 0};
            const int ready = ::poll(&woken, 1, -1);
            lock.lock();
            // Interrupted: the file stays queued, as the kernel leaves it.
            if (ready < 0) return Fail(errno);
            char drained[8];
            while (::read(wake, drained, sizeof drained) > 0) {
            }
            if (holder_ == fd) {
                files_[fd].claimed = true;
                return 0;
            }
        }
    }

    void HandOnLocked() {
        holder_ = -1;
        if (queue_.empty()) return;
        holder_ = queue_.front();
        queue_.pop_front();
        const char go = 'g';
        [[maybe_unused]] const ssize_t put = ::write(files_[holder_].wake[1], &go, 1);
    }

    std::mutex mutex_;
    std::map<int, File> files_;
    std::deque<int> queue_;
    int nextFd_ = 100;
    int holder_ = -1;
    int queuedTwice_ = 0;
    unsigned char data_ = 0;
    unsigned char control_ = 0;
};

milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

// A claim while another program holds the port waits the bound, then
// leaves the kernel's queue, so the port is not handed to a file that no
// longer waits; once the holder lets go it is granted, its registers answer
// only while it is, and each claim is released once.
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
    // Another program's claim sleeps until this one lets go.
    int next = -1;
    std::thread waiting([&] { next = kernel.OtherClaims(); });
    while (kernel.Queued() == 0) std::this_thread::sleep_for(milliseconds(5));
    port.Release();
    port.Release();
    waiting.join();
    EXPECT_GE(next, 0);
    EXPECT_EQ(port.ReadPort(0x379), std::nullopt);
    kernel.OtherReleases(next);
    EXPECT_EQ(kernel.QueuedTwice(), 0);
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
