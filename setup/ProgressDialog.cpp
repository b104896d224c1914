#include "setup/ProgressDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QThread>

#include "setup/DrvprepApp.h"
#include "setup/SetupActions.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/ProgressBar.h"
#include "ui/SignalClose.h"

namespace setup {

namespace {

// Dialog units of an 8-point dialog font (6 x 13 pixels per 4 x 8 units).
constexpr int DluX(int x) { return (x * 6 + 2) / 4; }
constexpr int DluY(int y) { return (y * 13 + 4) / 8; }

}  // namespace

CProgDialog::CProgDialog(CDrvprepApp& app) : ui::Form(app.Dialogs()), app_(app) {
    SetCaption("Update Progress");
    setFixedSize(DluX(246), DluY(100));

    // A plain picture in place of a product image.
    auto* picture = new QLabel(this);
    picture->setGeometry(DluX(25), DluY(15), DluX(130), DluY(36));
    QPixmap plain(195, 58);
    plain.fill(palette().color(QPalette::Mid));
    picture->setPixmap(plain);
    picture->setAccessibleName("Bench Desk");

    // Between the picture and the bar: what runs now, or what was not installed.
    StepText = ui::NewLabel(this, "", DluX(19), DluY(53));
    ui::SetLongestTexts(*StepText, {kStepPort, kStepUsb, kStepFirmware, kStepDevices, kStepStart, kStartFailed,
                                    "Not installed: printer port access and 4 more"});

    ProgressBar1 = new ui::ProgressBar(this);
    ProgressBar1->setGeometry(DluX(19), DluY(66), DluX(211), DluY(15));
    ProgressBar1->setAccessibleName("Install progress");

    OnShow = [this] { StartWorker(); };
    // The dialog outlives the worker: a close request before its end is ignored.
    OnCloseQuery = [this](bool& canClose) { canClose = workerEnded_; };
}

CProgDialog::~CProgDialog() {
    if (worker_ != nullptr) {
        worker_->wait();
        delete worker_;
    }
}

int CProgDialog::DoModal() {
    ui::SignalClose* signalClose = app_.SignalCloser();
    // Asked to end before the window shows: nothing is installed or started.
    if (signalClose != nullptr && signalClose->Asked()) return -1;
    app_.CheckComponents();
    if (!app_.AnythingNeeded()) {
        // No window: a vexbench that cannot be started is told in a box, or
        // nothing at all would be seen.
        if (const StepResult started = app_.Actions().LaunchMain(); !started.Succeeded()) {
            app_.Dialogs().MessageBox(started.reason, "drvprep", ui::MB_ICONWARNING);
        }
        return -1;
    }
    // A signal to end is a close of this window, ignored until the worker
    // has ended it; the box shown then is answered (SignalClose::CloseWith),
    // so the worker goes on, ends after the step under way and ends the
    // dialog, and the program ends then.
    if (signalClose != nullptr) {
        signalClose->CloseWith([this] {
            endAsked_ = true;
            Close();
        });
    }
    ShowModal();
    if (signalClose != nullptr) signalClose->CloseWith(nullptr);
    return workerEnded_ ? 0 : -1;
}

void CProgDialog::StartWorker() {
    if (worker_ != nullptr) return;
    worker_ = QThread::create([this] { UpdateThreadProc(app_, *this); });
    worker_->start(QThread::NormalPriority);
}

void CProgDialog::SetBar(int position) {
    ui::ProgressBar* bar = ProgressBar1;
    QMetaObject::invokeMethod(bar, [bar, position] { bar->SetPosition(position); }, Qt::QueuedConnection);
}

void CProgDialog::SetStep(const std::string& text) {
    ui::Label* step = StepText;
    QMetaObject::invokeMethod(step, [step, text] { step->SetCaption(text); }, Qt::QueuedConnection);
}

void CProgDialog::ShowNotInstalled(const std::string& line, const std::string& message) {
    QMetaObject::invokeMethod(this, [this, line, message] {
        StepText->SetCaption(line);
        if (!endAsked_) FormDialogs().MessageBox(message, "Update Progress", ui::MB_ICONWARNING);
    }, Qt::BlockingQueuedConnection);
}

void CProgDialog::ShowReplugMessage() {
    QMetaObject::invokeMethod(this, [this] {
        if (!endAsked_) FormDialogs().ShowMessage(kReplugMessage);
    }, Qt::BlockingQueuedConnection);
}

void CProgDialog::EndDialog() {
    QMetaObject::invokeMethod(this, [this] {
        workerEnded_ = true;
        SetModalResult(ui::mrOk);
    }, Qt::QueuedConnection);
}

}  // namespace setup
