#pragma once
// Byte-wide access to the printer port's registers, in place of the port I/O
// library of the original bench PC. The I2C master and the pin modules talk
// to the board only through this interface.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

namespace platform {

class PortIo {
public:
    virtual ~PortIo() = default;
    virtual void WritePort(uint16_t port, uint8_t value) = 0;
    // The register's value, or nothing when the read failed (the device is
    // gone, the request was refused, the address is none of the port's): a
    // failed read is never a level on a line.
    virtual std::optional<uint8_t> ReadPort(uint16_t port) = 0;
};

// Result of opening a backend: either a port or a message naming what failed.
struct PortIoOpen {
    std::unique_ptr<PortIo> port;
    std::string error;
};

// When a ppdev device is claimed. A claim waits as long as another program
// holds the port, so a program that opens the port only to learn whether it
// can (at its start, or when the user names another address) claims it at
// its first register access: until it uses the port it takes it from no one.
enum class PortClaim { AtOpen, AtFirstAccess };

// ppdev: opens the device, claims it (now, or at the first register access;
// a claim refused there fails that access and the next one tries again), and
// maps base, base+1, base+2 to its data, status and control registers. Reads
// of other addresses fail; writes to them go nowhere.
PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base, PortClaim claim = PortClaim::AtOpen);

// ioperm/inb/outb on the three registers at base (root, x86 only).
PortIoOpen OpenDirectPortIo(uint16_t base);

// The real printer port at base: the ppdev device named by $BENCHDESK_PARPORT
// or the [Parallel] Device setting, with no other way in when it fails.
// Without a name, /dev/parport0, and direct access when that does not exist.
PortIoOpen OpenHardwarePortIo(uint16_t base, PortClaim claim = PortClaim::AtOpen);

// What the user is told about a printer port that could not be opened: the
// error (it names the device and the system's reason), that nothing answers
// before the next start, then what to do: the ppdev module, the device's
// group (lp), or hardware.ini's [Parallel] Device for a port that is not
// /dev/parport0.
std::string PrinterPortProblem(const std::string& error);

// The ppdev device ("/dev/parportN") whose base-addr under parportFolder
// (normally /proc/sys/dev/parport) starts with base; nullopt when none does.
std::optional<std::string> ParportDeviceAtBase(uint32_t base, const std::filesystem::path& parportFolder);

// The printer port at any address the user sets: 0x378 is OpenHardwarePortIo;
// another address is the ppdev device whose base matches, else direct access
// at the two other standard addresses 0x278 and 0x3BC; else no port. A ppdev
// device is claimed at its first register access (PortClaim::AtFirstAccess).
PortIoOpen OpenPortIoAt(uint32_t address,
                        const std::filesystem::path& parportFolder = "/proc/sys/dev/parport");

}  // namespace platform
