/*
 * Turns the keys of hardware.ini into device names and the USB bridge id, falling back to defaults
 * when a key is missing or empty. A file that cannot be read is reported once per run through one
 * mutex-guarded state: the line always goes to standard error, then to the living teller, or is
 * held until a teller is made. Tellers nest: each constructor swaps its callback in and keeps the
 * one before it, and its destructor puts that one back.
 */
#include "platform/HardwareSettings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace platform {

namespace {

// Who is told that hardware.ini could not be read, and whether it was.
struct Telling {
    std::mutex mutex;
    std::function<void(const std::string&)> tell;  // the living teller's
    bool told = false;                             // said in this run
    std::optional<std::string> waiting;            // said before a teller lived
};

// A function-local static, so the state exists from its first use and every call in the process
// shares it.
Telling& TellingState() {
    static Telling telling;
    return telling;
}

void TellRefused(const std::string& error) {
    const std::string line = error + "; the default devices are used";
    Telling& state = TellingState();
    std::function<void(const std::string&)> tell;
    {
        const std::lock_guard lock(state.mutex);
        // Only the first failure after a reset of told is printed; later ones return here, so a
        // file read for every setting is reported once rather than once per key.
        if (state.told) return;
        state.told = true;
        std::fprintf(stderr, "%s\n", line.c_str());
        if (state.tell) {
            tell = state.tell;
        } else {
            state.waiting = line;
        }
    }
    // Outside the lock: a teller may read the file again.
    if (tell) tell(line);
}

// The setting, "" when it is missing or the file cannot be read.
std::string Setting(std::string_view section, std::string_view key) {
    const IniFile file(HardwareSettingsFile());
    std::string value = file.ReadString(section, key, "");
    // A non-empty LastError means the read failed; the value is then the "" default, so the caller
    // gets its fallback.
    if (!file.LastError().empty()) TellRefused(file.LastError());
    return value;
}

std::string SettingOr(std::string_view section, std::string_view key, std::string fallback) {
    std::string value = Setting(section, key);
    // An empty value counts as missing: "COM1=" gives /dev/ttyS0, not an empty device.
    return value.empty() ? fallback : value;
}

// 1 to 4 hex digits, nothing else.
std::optional<uint16_t> ParseHexWord(std::string_view text) {
    // At most four digits keeps the value within 16 bits: "FFFF" gives 65535, while "10000" is
    // refused rather than cut down.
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

HardwareSettingsTeller::HardwareSettingsTeller(std::function<void(const std::string&)> tell) {
    Telling& state = TellingState();
    std::optional<std::string> waiting;
    {
        const std::lock_guard lock(state.mutex);
        previous_ = std::exchange(state.tell, tell);
        previousTold_ = state.told;
        // A line said before this teller is its to tell; otherwise its
        // program has not been told yet.
        waiting = std::exchange(state.waiting, std::nullopt);
        // When nothing was waiting, told goes back to false even if an earlier teller was told, so
        // a later failure is still told to this program.
        state.told = waiting.has_value();
    }
    if (waiting && tell) tell(*waiting);
}

HardwareSettingsTeller::~HardwareSettingsTeller() {
    Telling& state = TellingState();
    const std::lock_guard lock(state.mutex);
    // With no earlier teller to restore, told resets, so a later failure is printed again and held
    // for the next teller.
    state.told = previous_ ? previousTold_ : false;
    state.tell = std::move(previous_);
}

std::filesystem::path HardwareSettingsFile() { return SystemFolder() / "hardware.ini"; }

std::string SerialDeviceForCom(int n) {
    if (n < 1) return {};
    const std::string com = "COM" + std::to_string(n);
    // For n = 1 the key is "COM1" and the default /dev/ttyS0.
    return SettingOr("Serial", com, "/dev/ttyS" + std::to_string(n - 1));
}

std::optional<std::string> NamedParallelPortDevice() {
    const char* device = std::getenv("BENCHDESK_PARPORT");
    // The environment wins, and the file is then not read at all, so an unreadable file goes
    // unreported here.
    if (device != nullptr && device[0] != '\0') return device;
    std::string setting = Setting("Parallel", "Device");
    if (setting.empty()) return std::nullopt;
    return setting;
}

std::string ParallelPortDevice() { return NamedParallelPortDevice().value_or(kDefaultParallelPortDevice); }

std::string NoUsbBridgeIdReason() {
    const std::string value = Setting("USB", "Bridge");
    if (value.empty()) return HardwareSettingsFile().string() + " names no USB bridge";
    return HardwareSettingsFile().string() + ": the USB bridge \"" + VisibleText(value) +
           "\" is not a vendor and product id VVVV:PPPP";
}

std::string UsbBridgeProblem(const std::string& error) {
    return error + "\n\nThe bridge is the USB device that [USB] Bridge=VVVV:PPPP (its vendor and product id in hex) "
                   "names in " +
           HardwareSettingsFile().string() +
           ". drvprep gives your user access to it; plug the bridge in again after it has run.";
}

std::string UsbBridgeInUse(const std::string& bridgeId) {
    return "The USB bridge " + bridgeId +
           " is in use by another program, so nothing was sent. Try again when that program has let it go "
           "(a vexbench keeps the bridge until it is closed).";
}

std::optional<std::pair<uint16_t, uint16_t>> UsbBridgeId() {
    const std::string value = Setting("USB", "Bridge");
    // For "1234:ABCD" the colon is at 4, giving (0x1234, 0xABCD); a missing key is "" and has no
    // colon, and "1234:" leaves an empty product, which ParseHexWord refuses.
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string_view text(value);
    const auto vendor = ParseHexWord(text.substr(0, colon));
    const auto product = ParseHexWord(text.substr(colon + 1));
    if (!vendor || !product) return std::nullopt;
    return std::make_pair(*vendor, *product);
}

}  // namespace platform
