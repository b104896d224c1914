// Chooses the backend for the real printer port. A device the user named
// ($BENCHDESK_PARPORT or [Parallel] Device in hardware.ini) is used or its
// failure reported, never replaced by another way in: a silent fall back
// would hide a wrong name or a missing permission. Without a name the
// default device is used when it exists, else direct I/O instructions.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/HardwareSettings.h"
#include "platform/PortIo.h"

namespace platform {

PortIoOpen OpenHardwarePortIo(uint16_t base) {
    if (const std::optional<std::string> named = NamedParallelPortDevice()) return OpenPpdevPortIo(*named, base);

    const std::string device = kDefaultParallelPortDevice;
    std::error_code ec;
    // The default device that exists but cannot be opened (no permission,
    // busy) is reported as such, for the same reason.
    if (std::filesystem::exists(device, ec)) return OpenPpdevPortIo(device, base);

    PortIoOpen ppdev = OpenPpdevPortIo(device, base);
    if (ppdev.port) return ppdev;
    PortIoOpen direct = OpenDirectPortIo(base);
    if (direct.port) return direct;
    return {nullptr, ppdev.error + "; " + direct.error};
}

}  // namespace platform
