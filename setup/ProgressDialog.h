#pragma once
// "Update Progress": drvprep's one window. It decides what is needed when it
// is created; when nothing is, it starts vexbench and never shows. Otherwise
// it shows a progress bar while a worker thread runs the install steps, and
// ends once the worker hands the end over; closing it before is ignored. A
// signal to end is such a close, and more: the box the worker waits on is
// answered, and the worker ends after the step under way.

#include <atomic>
#include <string>

#include "ui/Form.h"
#include "setup/UpdateSteps.h"

class QThread;

namespace ui {
class Label;
class ProgressBar;
}

namespace setup {

class CDrvprepApp;

class CProgDialog final : public ui::Form, private UpdateTarget {
public:
    explicit CProgDialog(CDrvprepApp& app);
    ~CProgDialog() override;

    // -1 when nothing was needed (vexbench started, no window) or a signal
    // asked the program to end before; otherwise runs modally and returns 0
    // once the worker has ended the dialog.
    int DoModal();

    bool WorkerEnded() const { return workerEnded_; }

    ui::ProgressBar* ProgressBar1 = nullptr;
    ui::Label* StepText = nullptr;

private:
    void StartWorker();
    void SetBar(int position) override;
    void SetStep(const std::string& text) override;
    void ShowNotInstalled(const std::string& line, const std::string& message) override;
    void ShowReplugMessage() override;
    void EndDialog() override;
    bool EndAsked() const override { return endAsked_; }

    CDrvprepApp& app_;
    QThread* worker_ = nullptr;
    std::atomic<bool> workerEnded_{false};
    // Set on the window's thread, where the boxes are shown, and read by the
    // worker between its steps.
    std::atomic<bool> endAsked_{false};
};

}  // namespace setup
