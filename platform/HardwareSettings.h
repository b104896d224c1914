#pragma once
// Where the programs find the bench hardware on this machine: the file
// "hardware.ini" in the system folder maps COM numbers to serial devices and
// names the parallel-port device and the USB bridge's vendor and product id.
//
//   [Serial]
//   COM1=/dev/ttyUSB0
//   [Parallel]
//   Device=/dev/parport1
//   [USB]
//   Bridge=1234:ABCD

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace platform {

std::filesystem::path HardwareSettingsFile();

// The device of COM n: [Serial] COMn, else /dev/ttyS(n-1). Empty for n < 1.
std::string SerialDeviceForCom(int n);

inline constexpr char kDefaultParallelPortDevice[] = "/dev/parport0";

// The parallel-port device the user named: $BENCHDESK_PARPORT, else
// [Parallel] Device; nullopt when neither names one.
std::optional<std::string> NamedParallelPortDevice();

// The named device, else /dev/parport0.
std::string ParallelPortDevice();

// [USB] Bridge as (vendor, product), each 1 to 4 hex digits around a colon;
// nullopt when the key is missing or malformed (there is no default bridge).
std::optional<std::pair<uint16_t, uint16_t>> UsbBridgeId();

// Why there is no bridge when UsbBridgeId() gives none: hardware.ini names
// none, or names it in a form that is not VVVV:PPPP.
std::string NoUsbBridgeIdReason();

// What the user is told about a bridge that could not be opened: the error
// (the bridge and the reason), then what to do: its id in hardware.ini, and
// the access drvprep gives to it.
std::string UsbBridgeProblem(const std::string& error);

// What the user is told when another program holds the bridge (bridgeId
// "VVVV:PPPP" as hardware.ini names it): nothing was sent, and when to try
// again. A program keeps the bridge from its first use until it ends.
std::string UsbBridgeInUse(const std::string& bridgeId);

// A hardware.ini that is there but cannot be read (a FIFO, a folder, a file
// past the settings bound, no permission) gives the defaults, and the line
// "Cannot read PATH: REASON; the default devices are used" goes to standard
// error the first time in a run. While a teller lives (the program with its
// windows), the line is also handed to it, once; a line said before the
// teller was made waits for it (the programs open their hardware before
// their windows exist). A teller made while another lives takes its place
// until it ends; the outermost one ending ends the run's telling.
class HardwareSettingsTeller {
public:
    explicit HardwareSettingsTeller(std::function<void(const std::string&)> tell);
    ~HardwareSettingsTeller();
    HardwareSettingsTeller(const HardwareSettingsTeller&) = delete;
    HardwareSettingsTeller& operator=(const HardwareSettingsTeller&) = delete;

private:
    std::function<void(const std::string&)> previous_;
    bool previousTold_;
};

}  // namespace platform
