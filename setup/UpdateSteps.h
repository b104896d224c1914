#pragma once
// The install steps of the progress dialog's worker, free of widgets: the
// dialog stands behind UpdateTarget.

#include <string>

namespace setup {

class CDrvprepApp;

class UpdateTarget {
public:
    virtual ~UpdateTarget() = default;
    virtual void SetBar(int position) = 0;
    // The window's line that says what runs now.
    virtual void SetStep(const std::string& text) = 0;
    // Puts `line` in the step line and shows `message` (what was not
    // installed, or that vexbench could not be started); returns once the
    // message is closed.
    virtual void ShowNotInstalled(const std::string& line, const std::string& message) = 0;
    // Shows "Please re-plug in the usb device" and returns once it is closed.
    virtual void ShowReplugMessage() = 0;
    // Hands the end of the dialog over; the worker uses the target no more.
    virtual void EndDialog() = 0;
    // A signal asked the program to end.
    virtual bool EndAsked() const = 0;
};

inline constexpr char kReplugMessage[] = "Please re-plug in the usb device";

// What the step line shows while each step runs.
inline constexpr char kStepPort[] = "Setting up the printer port access...";
inline constexpr char kStepUsb[] = "Setting up the USB bridge access...";
inline constexpr char kStepFirmware[] = "Installing the bridge firmware...";
inline constexpr char kStepDevices[] = "Bringing up the USB devices...";
inline constexpr char kStepStart[] = "Starting vexbench...";
inline constexpr char kStartFailed[] = "vexbench not started";

// Runs the needed steps and starts vexbench, then ends the dialog. A failed
// step never stops the run; the USB marker is made only when every USB step
// succeeded. When anything was not installed the window says what, and a
// message (held until closed) says why and that the next start tries again;
// then the re-plug message when due. A vexbench that cannot be started is
// told the same way. Once a signal asked the program to end, the step under
// way finishes and nothing follows it (no step, which may ask for the
// password again, no message, no vexbench): the dialog ends.
void UpdateThreadProc(const CDrvprepApp& app, UpdateTarget& target);

}  // namespace setup
