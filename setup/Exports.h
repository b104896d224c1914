#pragma once
// The two entry points drvprep offers beside its window; nothing in the
// tool set calls them.

#include <functional>

namespace setup {

class SetupActions;
struct SetupPaths;

// Waits for pending device events, then true when at least one USB bridge is
// present (countBridges counts them).
bool IsUsbStable(SetupActions& actions, const std::function<int()>& countBridges);

// The USB steps without the firmware step and without any window; true.
bool ReInstall(SetupActions& actions, const SetupPaths& paths);

// The present USB devices with hardware.ini's [USB] Bridge id, through
// libusb; 0 without an id or without USB access.
int CountBridgeDevices();

}  // namespace setup
