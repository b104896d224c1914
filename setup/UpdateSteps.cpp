#include "setup/UpdateSteps.h"

#include "setup/DrvprepApp.h"
#include "setup/SetupActions.h"

namespace setup {

void UpdateThreadProc(const CDrvprepApp& app, UpdateTarget& target) {
    SetupActions& actions = app.Actions();
    if (app.g_bNeedPort) actions.RunPort95();
    target.SetBar(30);
    if (app.g_bNeedUsbDrv || app.g_bNeedFw) {
        actions.RemoveDevices();
        target.SetBar(40);
        bool usbDone = Succeeded(actions.RunSetupBat());
        target.SetBar(50);
        actions.RefreshOemInfs();
        if (app.m_bReInstall) usbDone = Succeeded(actions.RunFirmwareBat()) && usbDone;
        target.SetBar(60);
        usbDone = Succeeded(actions.RunFirmwareBat()) && usbDone;
        target.SetBar(70);
        usbDone = Succeeded(actions.ReenumerateDevices()) && usbDone;
        target.SetBar(80);
        actions.WaitNoPendingInstallEvents(kInstallWaitMs);
        // Without the marker the next start would run every USB step again.
        if (usbDone) MakeUsbMarker(app.Paths());
    }
    target.SetBar(100);
    if (app.m_bReInstall || app.g_bNeedFw) target.ShowReplugMessage();
    actions.LaunchMain();
    target.EndDialog();
}

}  // namespace setup
