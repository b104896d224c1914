#include "board/McuSerialPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace board {

namespace {

constexpr McuSerialPeer::Frame kHaltFrame = {0x5A, 0x01, 0x02, 0x03, 0x04};
constexpr McuSerialPeer::Frame kRunFrame = {0x5B, 0x04, 0x03, 0x02, 0x01};
constexpr uint8_t kJunkByte = 0xEE;
// How often the worker looks again while no one has the slave side open
// (the master then reports a hang-up at once, every time it is polled).
constexpr int kIdlePollMs = 2;

[[noreturn]] void Fail(const char* what, int code) {
    throw std::runtime_error(std::string("serial peer: ") + what + ": " + std::generic_category().message(code));
}

bool MakeRaw(int fd) {
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return false;
    ::cfmakeraw(&line);
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

}  // namespace

McuSerialPeer::McuSerialPeer(BoardMcu& mcu, std::mutex* boardLock)
    : mcu_(mcu), boardLock_(boardLock != nullptr ? boardLock : &ownBoardLock_) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) Fail("posix_openpt", errno);
    // The master's line settings are the slave's: raw, so the frames and
    // replies pass untouched (no echo, no CR/LF translation).
    char name[128];
    const char* failed = nullptr;
    int code = 0;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        failed = "unlocking the pseudo-terminal";
        code = errno;
    } else if ((code = ::ptsname_r(master_, name, sizeof name)) != 0) {
        failed = "ptsname";
    } else if (!MakeRaw(master_)) {
        failed = "raw mode";
        code = errno;
    } else if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
        failed = "fcntl";
        code = errno;
    } else if (::pipe2(wake_, O_CLOEXEC) != 0) {
        failed = "pipe2";
        code = errno;
    }
    if (failed != nullptr) {
        ::close(master_);
        Fail(failed, code);
    }
    devicePath_ = name;
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (...) {
        ::close(wake_[0]);
        ::close(wake_[1]);
        ::close(master_);
        throw;
    }
}

McuSerialPeer::~McuSerialPeer() {
    const char stop = 1;
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    worker_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(master_);
}

std::vector<McuSerialPeer::Frame> McuSerialPeer::ReceivedFrames() const {
    std::lock_guard lock(framesMutex_);
    return frames_;
}

void McuSerialPeer::ClearReceivedFrames() {
    std::lock_guard lock(framesMutex_);
    frames_.clear();
}

bool McuSerialPeer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(framesMutex_);
    return framesChanged_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

bool McuSerialPeer::StopRequestedWithin(int ms) {
    pollfd wake{wake_[0], POLLIN, 0};
    int ready;
    while ((ready = ::poll(&wake, 1, ms)) < 0 && errno == EINTR) {
    }
    return ready != 0;
}

void McuSerialPeer::Run() {
    Frame frame{};
    size_t filled = 0;
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;

        bool hungUp = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
        if ((fds[0].revents & POLLIN) != 0) {
            uint8_t bytes[256];
            const ssize_t got = ::read(master_, bytes, sizeof bytes);
            for (ssize_t i = 0; i < got; ++i) {
                frame[filled++] = bytes[i];
                if (filled == frame.size()) {
                    Execute(frame);
                    filled = 0;
                }
            }
            if (got > 0) continue;
            // EIO: the PC has closed the slave side; it may open it again.
            if (got < 0 && errno == EIO) hungUp = true;
        }
        if (hungUp && StopRequestedWithin(kIdlePollMs)) return;
    }
}

void McuSerialPeer::Execute(const Frame& frame) {
    std::vector<uint8_t> reply;
    std::unique_lock board(*boardLock_);
    switch (frame[0]) {
        case 0x5A:
            if (frame == kHaltFrame) mcu_.SetHalted(true);
            break;
        case 0x5B:
            if (frame == kRunFrame) mcu_.SetHalted(false);
            break;
        case 0x5C:
            reply.push_back(frame[0]);
            for (int i = 0; i < frame[3]; ++i) {
                reply.push_back(mcu_.ReadDevice(frame[1], static_cast<uint8_t>(frame[2] + i)));
            }
            break;
        case 0x5D:
            mcu_.WriteDevice(frame[1], frame[2], frame[3]);
            break;
        default:
            break;
    }
    board.unlock();
    {
        std::lock_guard lock(framesMutex_);
        frames_.push_back(frame);
    }
    framesChanged_.notify_all();
    if (!reply.empty()) SendReply(std::move(reply));
}

void McuSerialPeer::SendReply(std::vector<uint8_t> reply) {
    if (silent_) return;
    const int keep = shortReply_;
    if (keep >= 0 && static_cast<size_t>(keep) < reply.size()) reply.resize(static_cast<size_t>(keep));
    const int extra = extraBytes_;
    if (extra > 0) reply.insert(reply.end(), static_cast<size_t>(extra), kJunkByte);
    const int late = lateReplyMs_;
    if (late > 0 && StopRequestedWithin(late)) return;

    size_t done = 0;
    while (done < reply.size()) {
        const ssize_t put = ::write(master_, reply.data() + done, reply.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            if (StopRequestedWithin(kIdlePollMs)) return;
        } else {
            return;  // nobody listens on the slave side: the reply is lost, as on a wire
        }
    }
}

}  // namespace board
