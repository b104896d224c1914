#include "setup/UpdateSteps.h"

#include <algorithm>
#include <vector>

#include "setup/DrvprepApp.h"
#include "setup/SetupActions.h"

namespace setup {

namespace {

// What was not installed, each part once, in the order the steps ran.
class NotInstalled {
public:
    // ok, after noting `part` when it failed.
    bool Note(bool ok, const char* part) {
        if (!ok && std::find(parts_.begin(), parts_.end(), part) == parts_.end()) parts_.emplace_back(part);
        return ok;
    }
    bool Empty() const { return parts_.empty(); }

    // "Not installed: bridge firmware", with " and N more" when others failed too.
    std::string Line() const {
        std::string line = "Not installed: " + parts_.front();
        if (parts_.size() > 1) line += " and " + std::to_string(parts_.size() - 1) + " more";
        return line;
    }
    std::string Message() const {
        std::string message = "Not installed:";
        for (const std::string& part : parts_) message += "\n- " + part;
        return message + "\ndrvprep tries again at its next start.";
    }

private:
    std::vector<std::string> parts_;
};

}  // namespace

void UpdateThreadProc(const CDrvprepApp& app, UpdateTarget& target) {
    SetupActions& actions = app.Actions();
    NotInstalled failed;
    if (app.g_bNeedPort) {
        target.SetStep(kStepPort);
        failed.Note(Succeeded(actions.RunPort95()), "printer port access");
    }
    target.SetBar(30);
    if (app.g_bNeedUsbDrv || app.g_bNeedFw) {
        target.SetStep(kStepUsb);
        actions.RemoveDevices();
        target.SetBar(40);
        bool usbDone = failed.Note(Succeeded(actions.RunSetupBat()), "USB bridge access");
        target.SetBar(50);
        actions.RefreshOemInfs();
        target.SetStep(kStepFirmware);
        constexpr char kFirmware[] = "bridge firmware";
        if (app.m_bReInstall) usbDone = failed.Note(Succeeded(actions.RunFirmwareBat()), kFirmware) && usbDone;
        target.SetBar(60);
        usbDone = failed.Note(Succeeded(actions.RunFirmwareBat()), kFirmware) && usbDone;
        target.SetBar(70);
        target.SetStep(kStepDevices);
        usbDone = failed.Note(Succeeded(actions.ReenumerateDevices()), "USB device restart") && usbDone;
        target.SetBar(80);
        actions.WaitNoPendingInstallEvents(kInstallWaitMs);
        // Without the marker the next start would run every USB step again.
        if (usbDone) failed.Note(MakeUsbMarker(app.Paths()), "USB marker");
    }
    target.SetBar(100);
    if (!failed.Empty()) target.ShowNotInstalled(failed.Line(), failed.Message());
    if (app.m_bReInstall || app.g_bNeedFw) target.ShowReplugMessage();
    if (failed.Empty()) target.SetStep(kStepStart);
    actions.LaunchMain();
    target.EndDialog();
}

}  // namespace setup
