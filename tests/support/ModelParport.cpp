/*
 * Models a ppdev parallel port in user space. File numbers, the holder and the claim queue live in
 * a Kernel record memory-mapped from a folder, so several ModelParport objects sharing the folder,
 * even in other processes, contend for one port. That record is guarded by a thread mutex plus an
 * flock on the "kernel" file. Requests are serialized by a second mutex and flock pair, which a
 * claim keeps for its whole sleep. A PPCLAIM takes a free port or queues and polls until the port
 * is handed to it; a release or the holder's Close passes the port to the queue's head. Register
 * requests go to the wiring or to bytes kept locally.
 */
#include "tests/support/ModelParport.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testing_support {

namespace {

// A claimant asleep looks at the port this often.
constexpr long kSleepCheckNs = 300'000;

// Created with mode 0600 if absent; an existing file is opened as it is.
int OpenInFolder(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// A lock between processes that, like the kernel's mutex, no signal breaks.
void Flock(int fd, int operation) {
    // Retries only when a signal interrupted the wait; any other error ends the loop without the
    // lock.
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

}  // namespace

ModelParport::ModelParport(platform::PortIo* wiring, uint16_t base, const std::filesystem::path& shared)
    : wiring_(wiring), base_(base) {
    // An empty path gives this object a private temporary folder, so no other instance sees its
    // port.
    if (shared.empty()) {
        own_ = std::make_unique<TempFolder>();
        folder_ = own_->path();
    } else {
        folder_ = shared;
        std::filesystem::create_directories(folder_);
    }
    requestsFd_ = OpenInFolder(folder_ / "requests");
    kernelFd_ = OpenInFolder(folder_ / "kernel");
    ::close(OpenInFolder(folder_ / "node"));
    // A file made now is zeros: no holder, nothing queued.
    Flock(kernelFd_, LOCK_EX);
    struct stat status {};
    // Only a file shorter than Kernel is grown, so a second instance on the same folder leaves the
    // state already there. The exclusive lock keeps two openers from both doing it.
    if (::fstat(kernelFd_, &status) == 0 && status.st_size < static_cast<off_t>(sizeof(Kernel))) {
        [[maybe_unused]] const int sized = ::ftruncate(kernelFd_, sizeof(Kernel));
    }
    Flock(kernelFd_, LOCK_UN);
    void* mapped = ::mmap(nullptr, sizeof(Kernel), PROT_READ | PROT_WRITE, MAP_SHARED, kernelFd_, 0);
    // If mapping fails, kernel_ stays null and Open refuses with ENODEV.
    if (mapped != MAP_FAILED) kernel_ = static_cast<Kernel*>(mapped);
}

ModelParport::~ModelParport() {
    // As a program that ends: its files are closed.
    std::vector<int> files;
    {
        // The numbers are copied out under mutex_ and closed after it is released, because Close
        // takes mutex_ itself through LockState and erases from open_.
        const std::lock_guard lock(mutex_);
        files.assign(open_.begin(), open_.end());
    }
    for (const int fd : files) Close(fd);
    if (kernel_ != nullptr) ::munmap(kernel_, sizeof(Kernel));
    ::close(kernelFd_);
    ::close(requestsFd_);
}

int ModelParport::Fail(int code) {
    errno = code;
    return -1;
}

// The mutex excludes this process's threads, since flock locks belong to the open file description
// they all share. The flock excludes other instances and processes. UnlockState releases them in
// the reverse order.
void ModelParport::LockState() {
    mutex_.lock();
    Flock(kernelFd_, LOCK_EX);
}

void ModelParport::UnlockState() {
    Flock(kernelFd_, LOCK_UN);
    mutex_.unlock();
}

int ModelParport::Open(const std::string&) {
    if (kernel_ == nullptr) return Fail(ENODEV);
    LockState();
    // Numbers come from the shared counter, starting at 100, so no two instances hand out the same
    // one and none is 0, which means "no holder". In a fresh zero file, nextFd is 0, so the first
    // number is 100 and nextFd becomes 101.
    const int fd = std::max(kernel_->nextFd, 100);
    kernel_->nextFd = fd + 1;
    open_.insert(fd);
    UnlockState();
    return fd;
}

// Unlike Open, this returns a real descriptor, for code that needs a file that exists.
int ModelParport::OpenNode(const std::string&) { return ::open((folder_ / "node").c_str(), O_RDWR | O_CLOEXEC); }

// As ppdev's release of a file: not under the requests' lock.
void ModelParport::Close(int fd) {
    LockState();
    // An unknown number is ignored. If the holder closes, a claimed port's wiring is released
    // first and the port goes to the queue's head; in any case the file leaves the queue.
    if (open_.erase(fd) > 0) {
        if (kernel_->holder == fd) {
            if (kernel_->holderClaimed != 0 && wiring_ != nullptr) wiring_->Release();
            HandOnLocked();
        }
        LeaveQueueLocked(fd);
    }
    UnlockState();
}

std::optional<ModelParport::SleepsSeen> ModelParport::LockRequests() {
    // When both locks are free at once, nothing was waited for, and the result is empty.
    const bool ownFree = requests_.try_lock();
    if (ownFree && ::flock(requestsFd_, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
    // Kept: by a claim asleep (it keeps the lock for its whole sleep), by
    // one about to sleep, or by a request at work.
    LockState();
    // The snapshot is taken before waiting, so Request can tell whether a claim's sleep was in
    // progress or began while it waited.
    const SleepsSeen seen{kernel_->claimsAsleep > 0, kernel_->claimSleeps};
    UnlockState();
    // If the mutex was taken but the flock was not, only the flock is still awaited.
    if (!ownFree) requests_.lock();
    Flock(requestsFd_, LOCK_EX);
    return seen;
}

void ModelParport::UnlockRequests() {
    Flock(requestsFd_, LOCK_UN);
    requests_.unlock();
}

int ModelParport::Request(int fd, unsigned long request, unsigned char* byte) {
    const std::optional<SleepsSeen> waited = LockRequests();
    LockState();
    // The request waited out a claim's sleep: one going on when it came, or
    // one begun while it waited.
    if (waited && (waited->asleep || kernel_->claimSleeps != waited->begun)) ++behindSleepingClaim_;
    int result = 0;
    if (open_.count(fd) == 0) {
        result = Fail(EBADF);
    } else if (request == PPCLAIM) {
        result = ClaimLocked(fd);
    } else if (kernel_->holder != fd || kernel_->holderClaimed == 0) {  // "claim the port first"
        ++refused_;
        result = Fail(EINVAL);
    } else if (request == PPRELEASE) {
        kernel_->holderClaimed = 0;
        if (wiring_ != nullptr) wiring_->Release();
        HandOnLocked();
    } else {
        result = RegisterLocked(request, byte);
    }
    // errno is kept across the unlocks so that they cannot change what the caller sees.
    const int code = errno;
    UnlockState();
    UnlockRequests();
    NoteRequestDone();
    errno = code;
    return result;
}

int ModelParport::RegisterLocked(unsigned long request, unsigned char* byte) {
    // Without wiring, data and control are echoed from this object and the status always reads
    // 0x80. With wiring, data is at base, status at base + 1 and control at base + 2, and a read
    // that yields nothing fails with EIO.
    if (wiring_ == nullptr) {
        switch (request) {
            case PPWDATA: data_ = *byte; return 0;
            case PPWCONTROL: control_ = *byte; return 0;
            case PPRDATA: *byte = data_; return 0;
            case PPRCONTROL: *byte = control_; return 0;
            case PPRSTATUS: *byte = 0x80; return 0;
            default: return Fail(ENOTTY);
        }
    }
    std::optional<uint8_t> read;
    switch (request) {
        case PPWDATA: wiring_->WritePort(base_, *byte); return 0;
        case PPWCONTROL: wiring_->WritePort(static_cast<uint16_t>(base_ + 2), *byte); return 0;
        case PPRDATA: read = wiring_->ReadPort(base_); break;
        case PPRSTATUS: read = wiring_->ReadPort(static_cast<uint16_t>(base_ + 1)); break;
        case PPRCONTROL: read = wiring_->ReadPort(static_cast<uint16_t>(base_ + 2)); break;
        default: return Fail(ENOTTY);
    }
    if (!read) return Fail(EIO);
    *byte = *read;
    return 0;
}

// Called with the state held; returns with it held. Sleeps (the state let
// go, the requests' lock kept) until the port is this file's or a signal
// comes.
int ModelParport::ClaimLocked(int fd) {
    // Every PPCLAIM counts, including refused and interrupted ones.
    ++claims_;
    if (kernel_->holder == fd && kernel_->holderClaimed != 0) return Fail(EINVAL);
    // A holder that is not yet marked claimed takes the port at once. That happens when the port
    // was handed to it after its sleep was interrupted.
    if (kernel_->holder == 0 || kernel_->holder == fd) {
        kernel_->holder = fd;
        kernel_->holderClaimed = 1;
        if (wiring_ != nullptr) wiring_->Claim(std::chrono::milliseconds(0));
        return 0;
    }
    // A file still queued from an interrupted claim is not added again; the repeat is only
    // counted.
    if (QueuedLocked(fd)) {
        ++queuedTwice_;
    } else if (static_cast<size_t>(kernel_->queued) < kMaxQueued) {
        kernel_->queue[static_cast<size_t>(kernel_->queued++)] = fd;
    }
    ++kernel_->claimsAsleep;
    ++kernel_->claimSleeps;
    // Signals wait while the port is looked at, and end the sleep between
    // looks, as the kernel's interruptible sleep.
    sigset_t all;
    sigset_t before;
    // Every signal is blocked while the port is looked at. ppoll restores the old mask only during
    // its wait, so a signal that comes in between is held and then ends the next wait with EINTR.
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    int result = 0;
    for (;;) {
        UnlockState();
        const timespec look{0, kSleepCheckNs};
        // With no descriptors, ppoll is just a timed sleep of kSleepCheckNs, 0.3 ms.
        const int slept = ::ppoll(nullptr, 0, &look, &before);
        const int code = errno;
        LockState();
        // Interrupted: the file stays queued, as the kernel leaves it.
        if (slept < 0 && code == EINTR) {
            result = Fail(EINTR);
            break;
        }
        // HandOnLocked made this file the holder while it slept; it is marked claimed only here,
        // once it wakes.
        if (kernel_->holder == fd) {
            kernel_->holderClaimed = 1;
            if (wiring_ != nullptr) wiring_->Claim(std::chrono::milliseconds(0));
            break;
        }
    }
    --kernel_->claimsAsleep;
    const int code = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = code;
    return result;
}

void ModelParport::HandOnLocked() {
    // The next holder starts unclaimed until its sleeping claim wakes, so in the meantime
    // HeldByNobodyClaiming reports true.
    kernel_->holder = 0;
    kernel_->holderClaimed = 0;
    if (kernel_->queued == 0) return;
    kernel_->holder = kernel_->queue[0];
    LeaveQueueLocked(kernel_->holder);
}

bool ModelParport::QueuedLocked(int fd) const {
    const auto end = kernel_->queue.begin() + kernel_->queued;
    return std::find(kernel_->queue.begin(), end, fd) != end;
}

void ModelParport::LeaveQueueLocked(int fd) {
    const auto end = kernel_->queue.begin() + kernel_->queued;
    // Removes every copy of fd and shifts the rest down, so the queue keeps its first-come order.
    kernel_->queued = static_cast<int>(std::remove(kernel_->queue.begin(), end, fd) - kernel_->queue.begin());
}

void ModelParport::NoteRequestDone() {
    const std::lock_guard lock(pauseMutex_);
    const auto now = std::chrono::steady_clock::now();
    // The first request done after MeasurePauses only sets the start point. Each later one widens
    // longest_ to the gap since the request before it.
    if (measuring_ && lastDone_ != std::chrono::steady_clock::time_point{}) {
        longest_ = std::max(longest_, now - lastDone_);
    }
    lastDone_ = now;
}

void ModelParport::MeasurePauses() {
    const std::lock_guard lock(pauseMutex_);
    measuring_ = true;
    lastDone_ = {};
    longest_ = {};
}

std::chrono::milliseconds ModelParport::LongestPause() {
    const std::lock_guard lock(pauseMutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
}

// Acts as another program claiming the port: it blocks until the port is handed over, and on
// failure closes its file and gives -1.
int ModelParport::OtherClaims() {
    const int fd = Open("/dev/parport0");
    unsigned char none = 0;
    if (Request(fd, PPCLAIM, &none) == 0) return fd;
    Close(fd);
    return -1;
}

void ModelParport::OtherReleases(int fd) {
    Request(fd, PPRELEASE, nullptr);
    Close(fd);
}

size_t ModelParport::Queued() {
    LockState();
    const size_t queued = static_cast<size_t>(kernel_->queued);
    UnlockState();
    return queued;
}

bool ModelParport::Held() {
    LockState();
    const bool held = kernel_->holder != 0;
    UnlockState();
    return held;
}

bool ModelParport::HeldByNobodyClaiming() {
    LockState();
    const bool nobody = kernel_->holder != 0 && kernel_->holderClaimed == 0;
    UnlockState();
    return nobody;
}

int ModelParport::QueuedTwice() {
    const std::lock_guard lock(mutex_);
    return queuedTwice_;
}

int ModelParport::Claims() {
    const std::lock_guard lock(mutex_);
    return claims_;
}

int ModelParport::RefusedRequests() {
    const std::lock_guard lock(mutex_);
    return refused_;
}

int ModelParport::RequestsBehindASleepingClaim() {
    const std::lock_guard lock(mutex_);
    return behindSleepingClaim_;
}

}  // namespace testing_support
