#pragma once
// The install steps of the progress dialog's worker, free of widgets: the
// dialog stands behind UpdateTarget.

namespace setup {

class CDrvprepApp;

class UpdateTarget {
public:
    virtual ~UpdateTarget() = default;
    virtual void SetBar(int position) = 0;
    // Shows "Please re-plug in the usb device" and returns once it is closed.
    virtual void ShowReplugMessage() = 0;
    // Hands the end of the dialog over; the worker uses the target no more.
    virtual void EndDialog() = 0;
};

inline constexpr char kReplugMessage[] = "Please re-plug in the usb device";

// Runs the needed steps, the re-plug message when due, starts vexbench and
// ends the dialog. A failed step never stops the run; the USB marker is made
// only when every USB step succeeded.
void UpdateThreadProc(const CDrvprepApp& app, UpdateTarget& target);

}  // namespace setup
