#include "setup/UpdateSteps.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsciiText.h"
#include "setup/DrvprepApp.h"
#include "setup/SetupActions.h"

namespace setup {

namespace {

// The box stays on the screen whatever a helper writes: each part shows its
// first kShownReasons reasons, each cut to about kShownReasonBytes, and how
// many more there are (standard error has them all).
constexpr size_t kShownReasons = 4;
constexpr size_t kShownReasonBytes = 160;

// The reason as the box shows it: cut, at a character's start, with "..."
// when it is longer.
std::string ShownReason(const std::string& reason) {
    if (reason.size() <= kShownReasonBytes) return reason;
    size_t end = kShownReasonBytes;
    while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80) --end;  // inside a UTF-8 character
    return reason.substr(0, end) + "...";
}

// What was not installed, each part once with the reasons of its failed
// runs, in the order the steps ran.
class NotInstalled {
public:
    // Whether the run succeeded, after noting `part` and why when it did not.
    bool Note(const StepResult& run, const char* part) {
        if (run.Succeeded()) return true;
        auto it = std::find_if(parts_.begin(), parts_.end(), [part](const Part& p) { return p.name == part; });
        if (it == parts_.end()) it = parts_.insert(parts_.end(), Part{part, {}});
        const std::string why = run.reason.empty() ? std::string("no reason was given") : run.reason;
        // One line each, so that every line stands under its part.
        for (const std::string_view line : platform::SplitLines(why)) {
            if (std::find(it->reasons.begin(), it->reasons.end(), line) == it->reasons.end())
                it->reasons.emplace_back(line);
        }
        return false;
    }
    bool Empty() const { return parts_.empty(); }

    // "Not installed: bridge firmware", with " and N more" when others failed too.
    std::string Line() const {
        std::string line = "Not installed: " + parts_.front().name;
        if (parts_.size() > 1) line += " and " + std::to_string(parts_.size() - 1) + " more";
        return line;
    }
    // Each part with its reasons, one line each below it.
    std::string Message() const {
        std::string message = "Not installed:";
        for (const Part& part : parts_) {
            message += "\n- " + part.name + ":";
            const size_t shown = std::min(part.reasons.size(), kShownReasons);
            for (size_t i = 0; i < shown; ++i) message += "\n  " + ShownReason(part.reasons[i]);
            if (part.reasons.size() > shown) {
                message += "\n  and " + std::to_string(part.reasons.size() - shown) + " more";
            }
        }
        return message + "\ndrvprep tries again at its next start.";
    }

private:
    struct Part {
        std::string name;
        std::vector<std::string> reasons;
    };
    std::vector<Part> parts_;
};

// The USB steps; they stop where a signal asked the program to end.
void RunUsbSteps(const CDrvprepApp& app, UpdateTarget& target, NotInstalled& failed) {
    SetupActions& actions = app.Actions();
    target.SetStep(kStepUsb);
    actions.RemoveDevices();
    target.SetBar(40);
    bool usbDone = failed.Note(actions.RunSetupBat(), "USB bridge access");
    target.SetBar(50);
    actions.RefreshOemInfs();
    if (target.EndAsked()) return;
    target.SetStep(kStepFirmware);
    constexpr char kFirmware[] = "bridge firmware";
    if (app.m_bReInstall) {
        usbDone = failed.Note(actions.RunFirmwareBat(), kFirmware) && usbDone;
        if (target.EndAsked()) return;
    }
    target.SetBar(60);
    usbDone = failed.Note(actions.RunFirmwareBat(), kFirmware) && usbDone;
    target.SetBar(70);
    if (target.EndAsked()) return;
    target.SetStep(kStepDevices);
    usbDone = failed.Note(actions.ReenumerateDevices(), "USB device restart") && usbDone;
    target.SetBar(80);
    if (target.EndAsked()) return;
    actions.WaitNoPendingInstallEvents(kInstallWaitMs);
    // Without the marker the next start would run every USB step again.
    if (usbDone) failed.Note(MakeUsbMarker(app.Paths()), "USB marker");
}

}  // namespace

void UpdateThreadProc(const CDrvprepApp& app, UpdateTarget& target) {
    NotInstalled failed;
    if (app.g_bNeedPort) {
        target.SetStep(kStepPort);
        failed.Note(app.Actions().RunPort95(), "printer port access");
    }
    target.SetBar(30);
    if ((app.g_bNeedUsbDrv || app.g_bNeedFw) && !target.EndAsked()) RunUsbSteps(app, target, failed);
    if (target.EndAsked()) {
        target.EndDialog();
        return;
    }
    target.SetBar(100);
    if (!failed.Empty()) target.ShowNotInstalled(failed.Line(), failed.Message());
    if ((app.m_bReInstall || app.g_bNeedFw) && !target.EndAsked()) target.ShowReplugMessage();
    if (failed.Empty()) target.SetStep(kStepStart);
    // A signal that answered a message ends the program without vexbench.
    if (!target.EndAsked()) {
        if (const StepResult started = app.Actions().LaunchMain(); !started.Succeeded()) {
            target.ShowNotInstalled(kStartFailed, started.reason);
        }
    }
    target.EndDialog();
}

}  // namespace setup
