/*
 * Entry points that work without the window: a wait-then-count check of the USB bridge, the USB
 * steps run straight against a SetupActions, and a libusb bridge count that gives 0 wherever a
 * piece is missing.
 */
#include "setup/Exports.h"

#include <memory>

#include "platform/HardwareSettings.h"
#include "platform/LibusbBridge.h"
#include "setup/SetupActions.h"

namespace setup {

bool IsUsbStable(SetupActions& actions, const std::function<int()>& countBridges) {
    actions.WaitNoPendingInstallEvents(kInstallWaitMs);
    // An empty counting function counts as no bridge, so the result is false.
    return countBridges && countBridges() > 0;
}

bool ReInstall(SetupActions& actions, const SetupPaths& paths) {
    actions.RemoveDevices();
    bool usbDone = actions.RunSetupBat().Succeeded();
    actions.RefreshOemInfs();
    // The reenumerate step runs even when the usb step failed; either failure keeps the marker
    // from being written.
    usbDone = actions.ReenumerateDevices().Succeeded() && usbDone;
    actions.WaitNoPendingInstallEvents(kInstallWaitMs);
    // The marker's own result is not used: the function returns true either way.
    if (usbDone) MakeUsbMarker(paths);
    return true;
}

int CountBridgeDevices() {
    const auto id = platform::UsbBridgeId();
    if (!id) return 0;
    const std::unique_ptr<platform::UsbBridgeLibrary> library =
        platform::OpenLibusbBridgeLibrary(id->first, id->second, nullptr);
    if (!library) return 0;
    const std::unique_ptr<platform::UsbBridgeDevice> device = library->CreateDevice();
    return device ? device->DeviceCount() : 0;
}

}  // namespace setup
