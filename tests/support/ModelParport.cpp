#include "tests/support/ModelParport.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

namespace testing_support {

ModelParport::ModelParport(platform::PortIo* wiring, uint16_t base) : wiring_(wiring), base_(base) {}

ModelParport::~ModelParport() {
    for (auto& [fd, file] : files_) {
        ::close(file.wake[0]);
        ::close(file.wake[1]);
    }
}

int ModelParport::Fail(int code) {
    errno = code;
    return -1;
}

int ModelParport::Open(const std::string&) {
    const std::lock_guard lock(mutex_);
    File file;
    if (::pipe2(file.wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    const int fd = nextFd_++;
    files_[fd] = file;
    return fd;
}

// As ppdev's release of a file: not under the requests' lock.
void ModelParport::Close(int fd) {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(fd);
    if (found == files_.end()) return;
    if (holder_ == fd) HandOnLocked();
    queue_.erase(std::remove(queue_.begin(), queue_.end(), fd), queue_.end());
    ::close(found->second.wake[0]);
    ::close(found->second.wake[1]);
    files_.erase(found);
}

int ModelParport::Request(int fd, unsigned long request, unsigned char* byte) {
    const std::lock_guard requests(requests_);
    std::unique_lock lock(mutex_);
    const auto found = files_.find(fd);
    if (found == files_.end()) return Fail(EBADF);
    File& file = found->second;
    if (request == PPCLAIM) return ClaimLocked(fd, lock);
    if (!file.claimed) {  // "claim the port first"
        ++refused_;
        return Fail(EINVAL);
    }
    if (request == PPRELEASE) {
        file.claimed = false;
        HandOnLocked();
        return 0;
    }
    return RegisterLocked(request, byte);
}

int ModelParport::RegisterLocked(unsigned long request, unsigned char* byte) {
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

int ModelParport::ClaimLocked(int fd, std::unique_lock<std::mutex>& lock) {
    ++claims_;
    File& file = files_[fd];
    if (file.claimed) return Fail(EINVAL);
    if (holder_ < 0 || holder_ == fd) {
        if (holder_ < 0 && wiring_ != nullptr) wiring_->Claim(std::chrono::milliseconds(0));
        holder_ = fd;
        file.claimed = true;
        return 0;
    }
    if (std::find(queue_.begin(), queue_.end(), fd) != queue_.end()) ++queuedTwice_;
    queue_.push_back(fd);
    const int wake = file.wake[0];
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

void ModelParport::HandOnLocked() {
    holder_ = -1;
    if (queue_.empty()) {
        if (wiring_ != nullptr) wiring_->Release();
        return;
    }
    holder_ = queue_.front();
    queue_.pop_front();
    const char go = 'g';
    [[maybe_unused]] const ssize_t put = ::write(files_[holder_].wake[1], &go, 1);
}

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
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

bool ModelParport::Held() {
    const std::lock_guard lock(mutex_);
    return holder_ >= 0;
}

bool ModelParport::HeldByNobodyClaiming() {
    const std::lock_guard lock(mutex_);
    return holder_ >= 0 && !files_[holder_].claimed;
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

}  // namespace testing_support
