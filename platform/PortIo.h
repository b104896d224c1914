#pragma once
// Byte-wide access to the printer port's registers, in place of the port I/O
// library of the original bench PC. The I2C master and the pin modules talk
// to the board only through this interface, and through SharedPort, which
// claims the port from other programs for one bus operation at a time.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

namespace platform {

// How a claim of the port ended.
struct PortClaimResult {
    enum class Outcome { Granted, Busy, Refused };
    Outcome outcome = Outcome::Granted;
    // Refused: why, naming the device ("Cannot claim parallel port ...").
    std::string error;
    // Refused because the port behind the open device is gone (ENXIO,
    // ENODEV: its USB adapter unplugged), not for want of a module or a
    // right: plugging it back in mends it.
    bool deviceGone = false;

    bool Granted() const { return outcome == Outcome::Granted; }
};

class PortIo {
public:
    virtual ~PortIo() = default;
    virtual void WritePort(uint16_t port, uint8_t value) = 0;
    // The register's value, or nothing when the read failed (the device is
    // gone, the request was refused, the port is not claimed, the address is
    // none of the port's): a failed read is never a level on a line.
    virtual std::optional<uint8_t> ReadPort(uint16_t port) = 0;

    // The port for this program alone until Release. Where no other program
    // can hold it (direct I/O, nothing on the port) it is granted at once;
    // a port that programs share (ppdev, the simulated board's between
    // processes) is waited for at most `bound` while another program holds
    // it, and Busy when that program still does. Between Claim and Release
    // no other program's byte reaches the port.
    virtual PortClaimResult Claim(std::chrono::milliseconds /*bound*/) { return {}; }
    virtual void Release() {}
    // The port as the user knows it, for messages: its device ("" where no
    // other program can hold it).
    virtual std::string Name() const { return {}; }
};

// Result of opening a backend: either a port or a message naming what failed.
struct PortIoOpen {
    std::unique_ptr<PortIo> port;
    std::string error;
    // The error already says what to do (PrinterPortProblem adds nothing).
    bool saysWhatToDo = false;
};

// ppdev: opens the device and maps base, base+1, base+2 to its data, status
// and control registers. Opening claims nothing: the registers answer only
// between Claim and Release (PPCLAIM, PPRELEASE). Reads of other addresses
// fail; writes to them go nowhere.
PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base);

// ioperm/inb/outb on the three registers at base (root, x86 only).
PortIoOpen OpenDirectPortIo(uint16_t base);

// The real printer port at base: the ppdev device named by $BENCHDESK_PARPORT
// or the [Parallel] Device setting, with no other way in when it fails.
// Without a name, /dev/parport0, and direct access when that does not exist.
PortIoOpen OpenHardwarePortIo(uint16_t base);

// What the user is told about a printer port that could not be opened: the
// error (it names the device and the system's reason), that nothing answers
// before the next start, then what to do: the ppdev module, the device's
// group (lp), or hardware.ini's [Parallel] Device for a port that is not
// /dev/parport0.
std::string PrinterPortProblem(const std::string& error);

// What the user is told about a claim that was refused: for a port whose
// device is gone, the error, the likely cause (the adapter unplugged) and to
// plug it in and press again; for any other refusal, PrinterPortProblem.
std::string PrinterPortRefusal(const PortClaimResult& claim);

// The ppdev device ("/dev/parportN") whose base-addr under parportFolder
// (normally /proc/sys/dev/parport) starts with base; nullopt when none does.
std::optional<std::string> ParportDeviceAtBase(uint32_t base, const std::filesystem::path& parportFolder);

// The printer port at any address the user sets: 0x378 is OpenHardwarePortIo;
// another address is the ppdev device whose base matches, else no port
// (never direct access: at 0x278 or 0x3BC that could be another device's
// I/O ports, the ISA Plug-and-Play address port among them), told with what
// to do (NoPpdevDeviceAtBase).
PortIoOpen OpenPortIoAt(uint32_t address,
                        const std::filesystem::path& parportFolder = "/proc/sys/dev/parport");

// Why an address other than 0x378 has no port, and what to do: choose 378,
// the port of hardware.ini's [Parallel] Device.
std::string NoPpdevDeviceAtBase(const std::string& addressText);

}  // namespace platform
