/*
 * Builds a raw, non-blocking pseudo-terminal master and a self-pipe, then uses poll on both so
 * that one thread can wait, read and write while another ends those waits by writing a byte into
 * the pipe. The constructor runs its setup steps in order. On the first step that fails, it closes
 * the master and throws with that step's name and error text. Nothing here ever reads the wake
 * bytes, so the pipe stays readable and every later Wait, WriteAll or WokenWithin sees the wake at
 * once. Close drops only the master; the pipe and any held slave handle stay until destruction.
 */
#include "platform/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

std::string Failure(const char* step, int code) {
    return std::string("Cannot make a pseudo-terminal: ") + step + ": " + std::generic_category().message(code);
}

// Reads the current settings, lets cfmakeraw turn off echo, canonical input and output processing,
// and applies the result at once. It returns false if either call fails, and the failing call's
// errno is left for the caller.
bool MakeRaw(int fd) {
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return false;
    ::cfmakeraw(&line);
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

// poll() that goes on after a signal; -1 only for a real failure.
int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
    int ready;
    while ((ready = ::poll(fds, count, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw std::runtime_error(Failure("posix_openpt", errno));
    // The master's line settings are the slave's: raw, so the bytes pass
    // untouched (no echo, no CR/LF translation).
    char name[128];
    const char* failed = nullptr;
    int code = 0;
    int wake[2] = {-1, -1};
    // grantpt and unlockpt report failure through errno, but ptsname_r returns its error code,
    // which is why code is assigned inside the next condition.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        failed = "unlocking the slave side";
        code = errno;
    } else if ((code = ::ptsname_r(master_, name, sizeof name)) != 0) {
        failed = "ptsname";
    } else if (!MakeRaw(master_)) {
        failed = "raw mode";
        code = errno;
    } else if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
        failed = "non-blocking mode";
        code = errno;
    } else if (::pipe2(wake, O_CLOEXEC) != 0) {
        failed = "wake pipe";
        code = errno;
    }
    if (failed != nullptr) {
        ::close(master_);
        throw std::runtime_error(Failure(failed, code));
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    ::close(wakeRead_);
    ::close(wakeWrite_);
    if (master_ >= 0) ::close(master_);
    if (held_ >= 0) ::close(held_);
}

void PseudoTerminal::HoldLine() {
    if (held_ >= 0) return;
    held_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held_ < 0) throw std::runtime_error(Failure("holding the slave side", errno));
}

void PseudoTerminal::Close() {
    if (master_ < 0) return;
    ::close(master_);
    master_ = -1;
}

PseudoTerminal::Event PseudoTerminal::Wait(int timeoutMs) {
    // The wake pipe comes first and is checked first below, so a wake wins over input when both
    // are ready in the same poll.
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master_, POLLIN, 0}};
    const int ready = PollRetrying(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    // A failing wait cannot be waited out; it ends the caller's work like a wake.
    if (ready < 0 || fds[0].revents != 0) return Event::Woken;
    if (ready == 0) return Event::TimedOut;
    if ((fds[1].revents & POLLIN) != 0) return Event::Input;
    // The master is ready but without POLLIN, which here means POLLHUP or POLLERR once the slave
    // side has closed.
    return Event::HungUp;
}

int PseudoTerminal::Read(uint8_t* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    ssize_t got;
    while ((got = ::read(master_, buffer, static_cast<size_t>(n))) < 0 && errno == EINTR) {
    }
    // EAGAIN: nothing waits; EIO: the slave side is closed.
    return got < 0 ? 0 : static_cast<int>(got);
}

bool PseudoTerminal::WriteAll(const uint8_t* bytes, size_t n) {
    if (bytes == nullptr) return n == 0;
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(master_, bytes + done, n - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            // Waits with no time limit for room on the master, but also polls the wake pipe so
            // that Wake can end the wait.
            pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master_, POLLOUT, 0}};
            const int ready = PollRetrying(fds, 2, -1);
            if (ready < 0 || fds[0].revents != 0) return false;
            if ((fds[1].revents & POLLOUT) == 0) return false;  // nobody listens on the slave side
        } else {
            return false;
        }
    }
    return true;
}

void PseudoTerminal::Wake() {
    const char byte = 1;
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
}

bool PseudoTerminal::WokenWithin(int ms) {
    pollfd wake{wakeRead_, POLLIN, 0};
    // A failing wait counts as a wake, so the caller stops instead of spinning.
    return PollRetrying(&wake, 1, ms < 0 ? -1 : ms) != 0;
}

}  // namespace platform
