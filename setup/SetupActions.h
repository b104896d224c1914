#pragma once
// The operations of the install steps. The Linux backend runs the root work
// through drvprep-helper (LinuxSetupActions.h); tests record the calls.

#include <cstdint>
#include <optional>

namespace setup {

struct SetupPaths;

class SetupActions {
public:
    virtual ~SetupActions() = default;
    // Each run waits for its process: its exit status, or nullopt when it
    // could not be started (the step is skipped).
    virtual std::optional<int> RunPort95() = 0;
    virtual std::optional<int> RunSetupBat() = 0;
    virtual std::optional<int> RunFirmwareBat() = 0;
    virtual void RemoveDevices() = 0;
    // True when the loader package was installed.
    virtual bool RefreshOemInfs() = 0;
    // Replays the arrival of the present USB devices.
    virtual void ReenumerateDevices() = 0;
    // Waits, at most ms, until the device events are handled.
    virtual void WaitNoPendingInstallEvents(uint32_t ms) = 0;
    // Starts vexbench without waiting for it.
    virtual void LaunchMain() = 0;
};

inline constexpr uint32_t kInstallWaitMs = 15000;

// RunSetupBat, and the USB marker once it ended with 0: the access rules
// are then in place. false when it did not end with 0.
bool RunSetupBatAndMark(SetupActions& actions, const SetupPaths& paths);

}  // namespace setup
