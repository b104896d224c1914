// Chooses the backend for the real printer port. A device the user named
// ($BENCHDESK_PARPORT or [Parallel] Device in hardware.ini) is used or its
// failure reported, never replaced by another way in: a silent fall back
// would hide a wrong name or a missing permission. Without a name the
// default device is used when it exists, else direct I/O instructions.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/HardwareSettings.h"
#include "platform/PortIo.h"
#include "platform/AsciiText.h"

namespace platform {

PortIoOpen OpenHardwarePortIo(uint16_t base) {
    if (const std::optional<std::string> named = NamedParallelPortDevice()) {
        return OpenPpdevPortIo(*named, base);
    }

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

std::string PrinterPortProblem(const std::string& error) {
    // The port is opened once, at start: what the user mends takes effect
    // at the next start, which the text says, and the device setting is
    // only for a port that is not the default one.
    return error +
           "\n\nNothing on the printer port answers until the program is started again with the port open. Load "
           "the ppdev module (drvprep does it, or \"sudo modprobe ppdev\"); add your user to the group of the device "
           "(usually lp) and log in again; if the port is not " +
           std::string(kDefaultParallelPortDevice) + ", name its device as [Parallel] Device in " +
           HardwareSettingsFile().string() + ".";
}

std::string PrinterPortRefusal(const PortClaimResult& claim) {
    // The device opened, so the module and the rights are there: loading
    // or joining anything would not help, and the next press claims anew.
    if (claim.deviceGone) {
        return claim.error +
               "\n\nThe printer port is gone: most likely its USB adapter was unplugged, or the device was removed. "
               "Plug the adapter in, then press again.";
    }
    return PrinterPortProblem(claim.error);
}

std::optional<std::string> ParportDeviceAtBase(uint32_t base, const std::filesystem::path& parportFolder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parportFolder, ec)) {
        std::ifstream in(entry.path() / "base-addr");
        unsigned long first = 0;
        // The file lists the port's base and its extended base, in decimal.
        if (in >> first && first == base) return "/dev/" + entry.path().filename().string();
    }
    return std::nullopt;
}

std::string NoPpdevDeviceAtBase(const std::string& addressText) {
    return "No parallel port at " + addressText +
           ": no ppdev device has that base address, and an address other than 378 is used only through the "
           "ppdev device that has it. Choose the address 378 to use the printer port " + ParallelPortDevice() +
           ", naming your port's device as [Parallel] Device in " + HardwareSettingsFile().string() +
           " if it is another.";
}

PortIoOpen OpenPortIoAt(uint32_t address, const std::filesystem::path& parportFolder) {
    if (address == 0x378) return OpenHardwarePortIo(0x378);
    if (address <= 0xFFFD) {
        if (const auto device = ParportDeviceAtBase(address, parportFolder)) {
            return OpenPpdevPortIo(*device, static_cast<uint16_t>(address));
        }
    }
    PortIoOpen none;
    none.error = NoPpdevDeviceAtBase("0x" + HexText(address));
    none.saysWhatToDo = true;
    return none;
}

}  // namespace platform
