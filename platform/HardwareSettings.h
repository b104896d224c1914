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

}  // namespace platform
