#include "platform/HardwareSettings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/AsciiText.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace platform {

namespace {

// The setting, "" when it is missing. A file that is there but cannot be
// read (a FIFO, a file past the settings bound) gives the defaults, and why
// is said once per run on standard error, where start-up problems go.
std::string Setting(std::string_view section, std::string_view key) {
    const IniFile file(HardwareSettingsFile());
    std::string value = file.ReadString(section, key, "");
    static std::atomic<bool> told{false};
    if (!file.LastError().empty() && !told.exchange(true)) {
        std::fprintf(stderr, "%s; the default devices are used\n", file.LastError().c_str());
    }
    return value;
}

std::string SettingOr(std::string_view section, std::string_view key, std::string fallback) {
    std::string value = Setting(section, key);
    return value.empty() ? fallback : value;
}

// 1 to 4 hex digits, nothing else.
std::optional<uint16_t> ParseHexWord(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int digit = HexDigitOf(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

std::filesystem::path HardwareSettingsFile() { return SystemFolder() / "hardware.ini"; }

std::string SerialDeviceForCom(int n) {
    if (n < 1) return {};
    const std::string com = "COM" + std::to_string(n);
    return SettingOr("Serial", com, "/dev/ttyS" + std::to_string(n - 1));
}

std::optional<std::string> NamedParallelPortDevice() {
    const char* device = std::getenv("BENCHDESK_PARPORT");
    if (device != nullptr && device[0] != '\0') return device;
    std::string setting = Setting("Parallel", "Device");
    if (setting.empty()) return std::nullopt;
    return setting;
}

std::string ParallelPortDevice() { return NamedParallelPortDevice().value_or(kDefaultParallelPortDevice); }

std::optional<std::pair<uint16_t, uint16_t>> UsbBridgeId() {
    const std::string value = Setting("USB", "Bridge");
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string_view text(value);
    const auto vendor = ParseHexWord(text.substr(0, colon));
    const auto product = ParseHexWord(text.substr(colon + 1));
    if (!vendor || !product) return std::nullopt;
    return std::make_pair(*vendor, *product);
}

}  // namespace platform
