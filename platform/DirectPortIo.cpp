// PortIo by direct processor I/O instructions (x86 only). The process is
// granted the three registers at base with ioperm, which needs root.

#include "platform/PortIo.h"
#include "platform/AsciiText.h"

#include <cerrno>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#include <unistd.h>
#define BENCHDESK_HAS_PORT_INSTRUCTIONS 1
#endif

namespace platform {

namespace {

constexpr int kRegisterCount = 3;

std::string RangeText(uint16_t base) {
    // The sum is unsigned, so the last register prints past 0xFFFF: base 0xFFFE gives
    // "0xFFFE-0x10000".
    return "0x" + HexText(base) + "-0x" + HexText(static_cast<unsigned>(base) + kRegisterCount - 1);
}

#ifdef BENCHDESK_HAS_PORT_INSTRUCTIONS

class DirectPortIo final : public PortIo {
public:
    explicit DirectPortIo(uint16_t base) : base_(base) {}
    DirectPortIo(const DirectPortIo&) = delete;
    DirectPortIo& operator=(const DirectPortIo&) = delete;
    // Drops the grant of the three registers that OpenDirectPortIo took.
    ~DirectPortIo() override { ::ioperm(base_, kRegisterCount, 0); }

    // Addresses outside the granted range would fault, so they are not touched.
    void WritePort(uint16_t port, uint8_t value) override {
        if (Granted(port)) ::outb(value, port);
    }
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        if (!Granted(port)) return std::nullopt;
        return ::inb(port);
    }

private:
    // The difference is computed in int, so base 0x100 grants exactly 0x100 to 0x102.
    bool Granted(uint16_t port) const { return port >= base_ && port - base_ < kRegisterCount; }

    uint16_t base_;
};

#endif

}  // namespace

PortIoOpen OpenDirectPortIo(uint16_t base) {
    const std::string failure = "Direct access to I/O ports " + RangeText(base) + " failed: ";
#ifdef BENCHDESK_HAS_PORT_INSTRUCTIONS
    // The whole range must fit the 16-bit port space; base 0xFFFE would need 0x10000.
    if (base + kRegisterCount - 1 > 0xFFFF) return {nullptr, failure + "no such I/O ports"};
    if (::ioperm(base, kRegisterCount, 1) != 0) {
        // errno is saved first, since the message and geteuid calls that follow may change it.
        const int code = errno;
        std::string reason = std::generic_category().message(code);
        if (::geteuid() != 0) reason += " (it needs root)";
        return {nullptr, failure + reason};
    }
    // The object is made only after ioperm succeeded, so its destructor always has a grant to
    // drop.
    return {std::make_unique<DirectPortIo>(base), {}};
#else
    return {nullptr, failure + "direct port access is not available on this processor"};
#endif
}

}  // namespace platform
