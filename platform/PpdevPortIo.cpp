// PortIo on a Linux parallel-port device (ppdev): the device is claimed (at
// the open or at the first register access) and held for the lifetime of the
// object, and its three registers are reached by ioctl.

#include "platform/PortIo.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

class PpdevPortIo final : public PortIo {
public:
    PpdevPortIo(int fd, uint16_t base, bool claimed) : fd_(fd), base_(base), claimed_(claimed) {}
    PpdevPortIo(const PpdevPortIo&) = delete;
    PpdevPortIo& operator=(const PpdevPortIo&) = delete;
    ~PpdevPortIo() override {
        if (claimed_) ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }

    void WritePort(uint16_t port, uint8_t value) override {
        if (!Claimed()) return;
        unsigned char byte = value;
        switch (Offset(port)) {
            case 0: ::ioctl(fd_, PPWDATA, &byte); break;
            case 2: ::ioctl(fd_, PPWCONTROL, &byte); break;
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
        if (!Claimed()) return std::nullopt;
        unsigned char byte = 0;
        // A refused request (the device unplugged, the port taken) is no value.
        if (::ioctl(fd_, request, &byte) != 0) return std::nullopt;
        return byte;
    }

private:
    int Offset(uint16_t port) const { return static_cast<int>(port) - static_cast<int>(base_); }
    // Claims the port when it is not claimed yet: a refused claim is no
    // access, and the next access tries again.
    bool Claimed() {
        if (!claimed_) claimed_ = ::ioctl(fd_, PPCLAIM) == 0;
        return claimed_;
    }

    int fd_;
    uint16_t base_;
    bool claimed_;
};

std::string Failure(const char* what, const std::string& device, int code) {
    return std::string(what) + " " + device + ": " + std::generic_category().message(code);
}

}  // namespace

PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base, PortClaim claim) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {nullptr, Failure("Cannot open parallel port", device, errno)};
    if (claim == PortClaim::AtFirstAccess) return {std::make_unique<PpdevPortIo>(fd, base, false), {}};
    if (::ioctl(fd, PPCLAIM) != 0) {
        const int code = errno;
        ::close(fd);
        return {nullptr, Failure("Cannot claim parallel port", device, code)};
    }
    return {std::make_unique<PpdevPortIo>(fd, base, true), {}};
}

}  // namespace platform
