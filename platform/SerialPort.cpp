// SerialPort on a Linux terminal device. The port is held exclusively (TIOCEXCL
// for other users, flock for every other opener, root included), so a second
// open fails as a second open of a COM port does, and is told as a port in
// use whichever of the two refused it. Reads never block.

#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/HardwareSettings.h"
#include "platform/SerialCustomSpeed.h"

namespace platform {

namespace {

std::string Reason(int code) { return std::generic_category().message(code); }

// The Bnnn constant of a standard speed; B0 when termios has none.
speed_t StandardSpeed(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

// Unix98 pseudo-terminal slaves (majors 136-143) have no line speed at all.
bool IsPseudoTerminal(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int deviceMajor = major(info.st_rdev);
    return deviceMajor >= 136 && deviceMajor <= 143;
}

class TermiosSerialPort final : public SerialPort {
public:
    TermiosSerialPort(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    TermiosSerialPort(const TermiosSerialPort&) = delete;
    TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;
    ~TermiosSerialPort() override {
        // A pty slave keeps its flags while the master lives; leave it openable.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    bool SetLine(int baud, std::string* error) override {
        std::string reason;
        if (!ApplyLine(baud, reason)) {
            if (error != nullptr) *error = "Cannot set serial port " + path_ + " to " + std::to_string(baud) +
                                           " baud 8N1: " + reason;
            return false;
        }
        return true;
    }

    int QueuedBytes() override {
        int queued = 0;
        if (::ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) return 0;
        return queued;
    }

    int WaitForInput(int count, int timeoutMs) override {
        using std::chrono::milliseconds;
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            const int queued = QueuedBytes();
            if (queued >= count) return queued;
            const auto left =
                std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return queued;
            if (queued == 0) {
                // Sleeps until the first byte arrives.
                pollfd input{fd_, POLLIN, 0};
                const int ready = ::poll(&input, 1, static_cast<int>(left));
                if (ready == 0 || (ready > 0 && (input.revents & POLLIN) != 0)) continue;
                if (ready < 0 && errno == EINTR) continue;
            }
            // poll() reports the port readable while anything waits, so
            // between bytes (or on a hung-up line) look again shortly.
            std::this_thread::sleep_for(std::min(milliseconds(kInputStepMs), milliseconds(left)));
        }
    }

    int Read(uint8_t* buffer, int n) override {
        if (buffer == nullptr || n <= 0) return 0;
        ssize_t got;
        do {
            got = ::read(fd_, buffer, static_cast<size_t>(n));
        } while (got < 0 && errno == EINTR);
        return got < 0 ? 0 : static_cast<int>(got);
    }

    bool Write(const uint8_t* bytes, int n) override {
        if (n <= 0) return true;
        if (bytes == nullptr) return false;
        int done = 0;
        while (done < n) {
            const ssize_t put = ::write(fd_, bytes + done, static_cast<size_t>(n - done));
            if (put > 0) {
                done += static_cast<int>(put);
            } else if (put < 0 && errno == EINTR) {
                continue;
            } else if (put < 0 && errno == EAGAIN) {
                // Output queue full: wait for room like a blocking write, but
                // not forever on a stalled line.
                pollfd room{fd_, POLLOUT, 0};
                int ready;
                // A signal's interruption is no stalled line (poll is never
                // restarted after a handler).
                while ((ready = ::poll(&room, 1, kWriteStallMs)) < 0 && errno == EINTR) {
                }
                if (ready <= 0) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    void PurgeInput() override { ::tcflush(fd_, TCIFLUSH); }

private:
    static constexpr int kWriteStallMs = 2000;
    // About one byte's time at 9600 baud.
    static constexpr int kInputStepMs = 1;

    bool ApplyLine(int baud, std::string& reason) {
        if (baud <= 0) {
            reason = "invalid speed";
            return false;
        }
        termios line{};
        if (::tcgetattr(fd_, &line) != 0) {
            reason = Reason(errno);
            return false;
        }
        // 8N1 and raw bytes: a COM port has no line discipline, so no echo,
        // no CR/LF translation, no XON/XOFF, no signal characters. The
        // receiver is on and modem lines do not gate it; everything else
        // (flow control, special characters, ...) stays as the driver had it.
        line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        line.c_oflag &= ~OPOST;
        line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        line.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        line.c_cflag |= CS8 | CREAD | CLOCAL;
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        const speed_t standard = StandardSpeed(baud);
        if (standard != B0 && (::cfsetispeed(&line, standard) != 0 || ::cfsetospeed(&line, standard) != 0)) {
            reason = Reason(errno);
            return false;
        }
        if (::tcsetattr(fd_, TCSANOW, &line) != 0) {
            reason = Reason(errno);
            return false;
        }
        // tcsetattr succeeds when any part was taken; check the frame format.
        termios taken{};
        if (::tcgetattr(fd_, &taken) != 0) {
            reason = Reason(errno);
            return false;
        }
        if ((taken.c_cflag & (CSIZE | PARENB | CSTOPB)) != CS8) {
            reason = "the driver refuses 8 data bits, no parity, one stop bit";
            return false;
        }
        if (standard == B0 && !SetCustomSerialSpeed(fd_, baud, reason)) {
            // A pseudo-terminal carries bytes at no speed; if its driver
            // refuses a custom speed the line is still usable.
            return IsPseudoTerminal(fd_);
        }
        return true;
    }

    int fd_;
    std::string path_;
};

}  // namespace

SerialOpen OpenSerialDevice(const std::string& path) {
    const auto inUse = [&path] {
        return SerialOpen{nullptr, "Serial port " + path + " is in use by another program", SerialOpenFailure::kInUse};
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // EBUSY: the holder set TIOCEXCL, which only root gets past.
        if (code == EBUSY) return inUse();
        const bool permission = code == EACCES || code == EPERM;
        return {nullptr, "Cannot open serial port " + path + ": " + Reason(code),
                permission ? SerialOpenFailure::kNoPermission : SerialOpenFailure::kOther};
    }
    auto fail = [&](std::string message) {
        ::close(fd);
        return SerialOpen{nullptr, std::move(message), SerialOpenFailure::kOther};
    };
    if (!::isatty(fd)) return fail("Cannot open serial port " + path + ": not a terminal device");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EWOULDBLOCK) {
            ::close(fd);
            return inUse();
        }
        return fail("Cannot lock serial port " + path + ": " + Reason(code));
    }
    if (::ioctl(fd, TIOCEXCL) != 0) return fail("Cannot lock serial port " + path + ": " + Reason(errno));
    return {std::make_unique<TermiosSerialPort>(fd, path), {}};
}

std::string SerialPortProblem(const std::string& error, SerialOpenFailure failure) {
    std::string text = error + "\n\n";
    if (failure == SerialOpenFailure::kInUse) text += "Try again when that program has let it go. ";
    text += "COM n is /dev/ttyS(n-1) unless [Serial] COMn in " + HardwareSettingsFile().string() +
            " names another device (a USB serial adapter: /dev/ttyUSB0).";
    if (failure == SerialOpenFailure::kNoPermission) {
        text += " Your user needs access to it: add it to the group of the device (usually dialout) and log in again.";
    }
    return text;
}

std::string SerialPortProblem(const SerialOpen& failed) { return SerialPortProblem(failed.error, failed.failure); }

}  // namespace platform
