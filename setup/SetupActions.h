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
    // could not be started (the step is skipped). A step that has nothing to
    // do on this machine counts as done: 0.
    virtual std::optional<int> RunPort95() = 0;
    virtual std::optional<int> RunSetupBat() = 0;
    virtual std::optional<int> RunFirmwareBat() = 0;
    virtual void RemoveDevices() = 0;
    // True when the loader package was installed.
    virtual bool RefreshOemInfs() = 0;
    // Replays the arrival of the present USB devices; as the runs.
    virtual std::optional<int> ReenumerateDevices() = 0;
    // Waits, at most ms, until the device events are handled.
    virtual void WaitNoPendingInstallEvents(uint32_t ms) = 0;
    // Starts vexbench without waiting for it.
    virtual void LaunchMain() = 0;
};

inline constexpr uint32_t kInstallWaitMs = 15000;

// A run that ended with 0.
inline bool Succeeded(const std::optional<int>& status) { return status == 0; }

// Creates the USB marker, which tells the next start that the USB steps are
// done; called once every USB step that ran has succeeded. false (with a
// line on standard error) when it could not be written.
bool MakeUsbMarker(const SetupPaths& paths);

}  // namespace setup
