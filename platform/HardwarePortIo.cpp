// Chooses the backend for the real printer port: its ppdev device when there
// is one, else direct I/O instructions.

#include "platform/PortIo.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string ParportDevice() {
    const char* device = std::getenv("BENCHDESK_PARPORT");
    return (device != nullptr && device[0] != '\0') ? device : "/dev/parport0";
}

}  // namespace

PortIoOpen OpenHardwarePortIo(uint16_t base) {
    const std::string device = ParportDevice();
    std::error_code ec;
    // A device that exists but cannot be opened (no permission, busy) is
    // reported as such: falling back to direct access would hide the cause.
    if (std::filesystem::exists(device, ec)) return OpenPpdevPortIo(device, base);

    PortIoOpen ppdev = OpenPpdevPortIo(device, base);
    if (ppdev.port) return ppdev;
    PortIoOpen direct = OpenDirectPortIo(base);
    if (direct.port) return direct;
    return {nullptr, ppdev.error + "; " + direct.error};
}

}  // namespace platform
