#pragma once
// The install steps on Linux. The root work runs as
// "/usr/bin/pkexec <install>/drvprep-helper <verb>": port access (port), the
// USB bridge's access rule (usb VVVV PPPP, from hardware.ini's [USB] Bridge),
// the firmware files (firmware) and the replay of USB device events
// (reenumerate). No vendor driver is bound on Linux (the bench reaches the
// bridge through usbfs), so there are no devices to remove and no driver
// packages to refresh. Every skip or failure is one line on the error stream
// and the reason of the step's result; the helper's own lines (and pkexec's)
// are taken from its standard error into both. A pkexec or udevadm that is
// not installed is told with the package that brings it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileOwner.h"
#include "setup/SetupActions.h"
#include "setup/SetupPaths.h"
#include "setup/helper/ToolPackages.h"

namespace setup {

using drvprep_helper::kPkexec;
using drvprep_helper::kUdevadm;

struct SystemServices {
    // Runs a program and waits for it: its exit status, or nullopt (with the
    // error) when it could not be started; its standard error goes into the
    // last argument (platform::RunProgram's errorOutput).
    using Run = std::function<std::optional<int>(const std::filesystem::path&, const std::vector<std::string>&,
                                                 std::string*, std::string*)>;
    using Start = std::function<bool(const std::filesystem::path&, const std::vector<std::string>&, std::string*)>;
    using Stat = std::function<std::optional<platform::FileOwner>(const std::filesystem::path&)>;

    Run run;
    Start start;  // starts a program
    Stat owner;   // who may change a path
    std::ostream* errors = nullptr;
};

// platform::RunProgram, platform::StartProgram, platform::FileOwnerOf and
// standard error.
SystemServices RealSystemServices();

using UsbId = std::pair<uint16_t, uint16_t>;

class LinuxSetupActions final : public SetupActions {
public:
    // bridge: hardware.ini's [USB] Bridge; without one the usb step is skipped
    // and counts as done (there is no rule to write).
    LinuxSetupActions(SetupPaths paths, std::optional<UsbId> bridge, SystemServices services);

    StepResult RunPort95() override;
    StepResult RunSetupBat() override;
    StepResult RunFirmwareBat() override;
    void RemoveDevices() override;
    bool RefreshOemInfs() override;
    StepResult ReenumerateDevices() override;
    void WaitNoPendingInstallEvents(uint32_t ms) override;
    StepResult LaunchMain() override;

private:
    // Runs the helper through pkexec, unless the helper or its folder could
    // be changed by someone other than root.
    StepResult RunHelper(const std::vector<std::string>& verb);
    // Empty when path belongs to root and only root may write it.
    std::string RootOnlyProblem(const std::filesystem::path& path, bool folder);
    // The package to install when `program` could not be started because it
    // is not there; empty when it is there.
    std::string MissingToolRemedy(const char* program);
    void Report(const std::string& line);

    SetupPaths paths_;
    std::optional<UsbId> bridge_;
    SystemServices services_;
};

}  // namespace setup
