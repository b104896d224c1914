// PortIo on a Linux parallel-port device (ppdev). The device is opened once;
// it is claimed (PPCLAIM) for one bus operation at a time and released
// after it, so other programs can use the port between this one's
// operations. Its three registers are reached by ioctl, which ppdev refuses
// while the port is not claimed.
//
// ppdev runs every request of every process under one lock, and PPCLAIM
// sleeps inside it while another process holds the port: a claimant asleep
// there freezes the holder, whose next register access and whose PPRELEASE
// wait for the lock. So the programs of this tool set wait for each other
// outside the kernel: each first claims the device's node between them
// (ClaimBetweenPrograms), waiting there for the one that has the port to
// let go, and makes PPCLAIM only while it holds that claim, where PPCLAIM
// returns at once unless a program outside the tool set holds the port.
// Against such a program each PPCLAIM is a short try, repeated within the
// bound, so no try keeps that program frozen for long.

#include "platform/PortIo.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/LockFileClaim.h"
#include "platform/PpdevCalls.h"
#include "platform/TimedClaim.h"

namespace platform {

namespace {

using std::chrono::milliseconds;

// One PPCLAIM's sleep beside a program outside the tool set, and the pause
// after it in which that program runs on.
constexpr milliseconds kKernelClaimTry{20};
constexpr milliseconds kBetweenTries{20};

std::string Failure(const char* what, const std::string& device, int code) {
    return std::string(what) + " " + device + ": " + std::generic_category().message(code);
}

class PpdevSystemCalls final : public PpdevCalls {
public:
    int Open(const std::string& device) override { return ::open(device.c_str(), O_RDWR | O_CLOEXEC); }
    void Close(int fd) override { ::close(fd); }
    int Request(int fd, unsigned long request, unsigned char* byte) override {
        return byte != nullptr ? ::ioctl(fd, request, byte) : ::ioctl(fd, request);
    }
    // A second open of a ppdev device only allocates its state; the port is
    // registered at the first PPCLAIM, which this descriptor never makes.
    int OpenNode(const std::string& device) override { return ::open(device.c_str(), O_RDWR | O_CLOEXEC); }
};

class PpdevPortIo final : public PortIo {
public:
    PpdevPortIo(std::string device, int fd, uint16_t base, PpdevCalls& calls)
        : device_(std::move(device)), fd_(fd), base_(base), calls_(calls), node_(calls.OpenNode(device_)) {}
    PpdevPortIo(const PpdevPortIo&) = delete;
    PpdevPortIo& operator=(const PpdevPortIo&) = delete;
    ~PpdevPortIo() override {
        Release();
        if (fd_ >= 0) calls_.Close(fd_);
        if (node_ >= 0) ::close(node_);
    }

    void WritePort(uint16_t port, uint8_t value) override {
        if (!claimed_) return;
        unsigned char byte = value;
        switch (Offset(port)) {
            case 0: calls_.Request(fd_, PPWDATA, &byte); break;
            case 2: calls_.Request(fd_, PPWCONTROL, &byte); break;
            default: break;  // the status register and other addresses take no writes
        }
    }

    std::optional<uint8_t> ReadPort(uint16_t port) override {
        unsigned long request = 0;
        switch (Offset(port)) {
            case 0: request = PPRDATA; break;
            case 1: request = PPRSTATUS; break;
            case 2: request = PPRCONTROL; break;
            default: return std::nullopt;  // not a register of this port
        }
        if (!claimed_) return std::nullopt;
        unsigned char byte = 0;
        // A refused request (the device unplugged) is no value.
        if (calls_.Request(fd_, request, &byte) != 0) return std::nullopt;
        return byte;
    }

    PortClaimResult Claim(milliseconds bound) override {
        if (claimed_) return {};
        if (fd_ < 0) return {PortClaimResult::Outcome::Refused, reopenError_};
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int error = 0;
        if (node_ >= 0) {
            switch (ClaimBetweenPrograms(node_, bound, error)) {
                case TimedClaimResult::Granted: break;
                case TimedClaimResult::TimedOut: return {PortClaimResult::Outcome::Busy, {}};
                case TimedClaimResult::Failed:
                    // A node that takes no lock: the kernel's claim alone,
                    // in short tries.
                    ::close(node_);
                    node_ = -1;
                    break;
            }
        }
        TimedClaimResult result = TimedClaimResult::TimedOut;
        for (;;) {
            result = ClaimWithin(std::min(kKernelClaimTry, TimeLeft(deadline)), [this] { return ClaimOnce(); }, error);
            if (result != TimedClaimResult::TimedOut || TimeLeft(deadline) == milliseconds(0)) break;
            std::this_thread::sleep_for(std::min(kBetweenTries, TimeLeft(deadline)));
        }
        if (result == TimedClaimResult::Granted) {
            claimed_ = true;
            return {};
        }
        if (node_ >= 0) ReleaseBetweenPrograms(node_);
        if (result == TimedClaimResult::TimedOut) return {PortClaimResult::Outcome::Busy, {}};
        if (fd_ < 0) return {PortClaimResult::Outcome::Refused, reopenError_};
        PortClaimResult refused{PortClaimResult::Outcome::Refused, Failure("Cannot claim parallel port", device_, error)};
        // The device opened but its port is no more (a USB adapter pulled out).
        refused.deviceGone = error == ENXIO || error == ENODEV;
        return refused;
    }

    void Release() override {
        if (!claimed_) return;
        calls_.Request(fd_, PPRELEASE, nullptr);
        // The port first: the program the node's claim goes to next finds
        // it free.
        if (node_ >= 0) ReleaseBetweenPrograms(node_);
        claimed_ = false;
    }

    std::string Name() const override { return device_; }

private:
    int Offset(uint16_t port) const { return static_cast<int>(port) - static_cast<int>(base_); }

    // One PPCLAIM. One that a signal interrupts (the bound's timer, or
    // another: ppdev's claim is never restarted) leaves this device queued
    // in the kernel, which would hand it the port when the holder lets go
    // and keep it from everyone while nothing here uses it; a claim made
    // again on the same open device would queue it a second time, which
    // the kernel's list does not survive. A new open leaves the queue (and
    // lets go of a port handed over meanwhile); a claim goes on from it.
    int ClaimOnce() {
        if (fd_ < 0) {
            errno = EBADF;
            return -1;
        }
        if (calls_.Request(fd_, PPCLAIM, nullptr) == 0) return 0;
        const int code = errno;
        if (code == EINTR) Reopen();
        errno = code;
        return -1;
    }

    void Reopen() {
        calls_.Close(fd_);
        fd_ = calls_.Open(device_);
        if (fd_ < 0) reopenError_ = Failure("Cannot open parallel port", device_, errno);
    }

    std::string device_;
    int fd_;
    uint16_t base_;
    PpdevCalls& calls_;
    bool claimed_ = false;
    std::string reopenError_;
    // The node the programs claim the port on between them; -1 when it did
    // not open or takes no lock.
    int node_;
};

}  // namespace

PpdevCalls& SystemPpdevCalls() {
    static PpdevSystemCalls calls;
    return calls;
}

PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base, PpdevCalls& calls) {
    const int fd = calls.Open(device);
    if (fd < 0) return {nullptr, Failure("Cannot open parallel port", device, errno)};
    return {std::make_unique<PpdevPortIo>(device, fd, base, calls), {}};
}

PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base) {
    return OpenPpdevPortIo(device, base, SystemPpdevCalls());
}

}  // namespace platform
