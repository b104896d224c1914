#include "ui/SignalClose.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <utility>

#include "platform/TerminationSignals.h"

namespace ui {

SignalClose::SignalClose(platform::TerminationSignals& endSignals) : signals_(endSignals) {
    if (signals_.WatchedDescriptor() < 0) return;
    notifier_ = new QSocketNotifier(signals_.WatchedDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Answer(); });
}

SignalClose::~SignalClose() = default;

bool SignalClose::Asked() {
    Answer();
    return asked_;
}

namespace {

// Every Qt dialog shown modally ends as by Escape (a message box gives its
// escape answer).
void AnswerBoxesShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(window);
        if (box != nullptr && box->isVisible() && box->isModal()) box->reject();
    }
}

}  // namespace

void SignalClose::CloseWith(std::function<void()> close) {
    close_ = std::move(close);
    closeAnswersBoxes_ = true;
}

int SignalClose::Exec(std::function<void()> closeMainWindow) {
    const bool askedBefore = Asked();
    close_ = std::move(closeMainWindow);
    closeAnswersBoxes_ = false;
    int result = 0;
    if (askedBefore) {
        close_();
    } else {
        result = QApplication::exec();
    }
    close_ = nullptr;
    return result;
}

void SignalClose::Answer() {
    if (signals_.Take().empty() || asked_) return;
    asked_ = true;
    if (close_) {
        const std::function<void()> close = close_;  // the close may change close_
        if (closeAnswersBoxes_) AnswerBoxesShown();
        close();
    } else {
        // Ends every event loop running now, and makes every later one
        // (before the application's own) end at once.
        QCoreApplication::exit(0);
    }
}

}  // namespace ui
