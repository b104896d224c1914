#pragma once
// The operations of the install steps. The Linux backend runs the root work
// through drvprep-helper (LinuxSetupActions.h); tests record the calls.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace setup {

struct SetupPaths;

// What one step's run gave: the exit status of its process (nullopt when it
// could not be started, so the step was skipped) and, when it did not
// succeed, why, in words for the user's box.
struct StepResult {
    StepResult(std::optional<int> exitStatus, std::string why = {}) : status(exitStatus), reason(std::move(why)) {}
    std::optional<int> status;
    std::string reason;
    // The run ended with 0.
    bool Succeeded() const { return status == 0; }
};

class SetupActions {
public:
    virtual ~SetupActions() = default;
    // Each run waits for its process. A step that has nothing to do on this
    // machine counts as done: 0.
    virtual StepResult RunPort95() = 0;
    virtual StepResult RunSetupBat() = 0;
    virtual StepResult RunFirmwareBat() = 0;
    virtual void RemoveDevices() = 0;
    // True when the loader package was installed.
    virtual bool RefreshOemInfs() = 0;
    // Replays the arrival of the present USB devices; as the runs.
    virtual StepResult ReenumerateDevices() = 0;
    // Waits, at most ms, until the device events are handled.
    virtual void WaitNoPendingInstallEvents(uint32_t ms) = 0;
    // Starts vexbench without waiting for it; not succeeded (with why) when it
    // could not be started.
    virtual StepResult LaunchMain() = 0;
};

inline constexpr uint32_t kInstallWaitMs = 15000;

// Creates the USB marker, which tells the next start that the USB steps are
// done; called once every USB step that ran has succeeded. Not succeeded
// (with the reason, also a line on standard error) when it could not be
// written.
StepResult MakeUsbMarker(const SetupPaths& paths);

}  // namespace setup
