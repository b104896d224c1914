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
        RunSetupBatAndMark(actions, app.Paths());
        target.SetBar(50);
        actions.RefreshOemInfs();
        if (app.m_bReInstall) actions.RunFirmwareBat();
        target.SetBar(60);
        actions.RunFirmwareBat();
        target.SetBar(70);
        actions.ReenumerateDevices();
        target.SetBar(80);
        actions.WaitNoPendingInstallEvents(kInstallWaitMs);
    }
    target.SetBar(100);
    if (app.m_bReInstall || app.g_bNeedFw) target.ShowReplugMessage();
    actions.LaunchMain();
    target.EndDialog();
}

}  // namespace setup
