#include "ui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>

#include "ui/Dialogs.h"
#include "ui/Text.h"

namespace ui {

Form::Form(Dialogs& dialogs, QWidget* parent) : QWidget(parent, Qt::Window), dialogs_(dialogs) {}

std::string Form::Caption() const { return ToStdString(windowTitle()); }

void Form::SetCaption(const std::string& caption) {
    setWindowTitle(ToQString(caption));
    setAccessibleName(windowTitle());
}

void Form::SetKeyPreview(bool on) {
    if (on == keyPreview_) return;
    keyPreview_ = on;
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    // A key press is seen once, where it first arrives: at the focused
    // control inside this form (not again as it travels up to its parents),
    // or at the form itself when nothing inside has the focus.
    if (event->type() != QEvent::KeyPress || watched == this || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isAncestorOf(widget) || widget != QApplication::focusWidget()) return false;
    return RunKeyDown(*static_cast<QKeyEvent*>(event), OnKeyDown);
}

void Form::keyPressEvent(QKeyEvent* event) {
    // With the preview on, a key from a focused control was offered already.
    const QWidget* focus = QApplication::focusWidget();
    const bool offered = keyPreview_ && focus != nullptr && focus != this && isAncestorOf(focus);
    if (!offered && RunKeyDown(*event, OnKeyDown)) return;
    QWidget::keyPressEvent(event);
}

void Form::Show() {
    const bool wasVisible = isVisible();
    show();
    if (wasVisible) raise();  // a newly shown window comes up in front anyway
}

void Form::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    CloseAction action = CloseAction::Hide;
    if (!RunCloseHandling(action)) return;
    if (action == CloseAction::Minimize) {
        showMinimized();
        return;
    }
    hide();
    if (mainForm_) QCoreApplication::exit(0);
}

int Form::ShowModal() { return dialogs_.ShowModal(*this); }

void Form::SetModalResult(int modalResult) {
    modalResult_ = modalResult;
    if (modal_ && modalResult != mrNone && modalLoop_) modalLoop_->quit();
}

void Form::SetParentWidget(QWidget* parent) { setParent(parent, parent ? Qt::Widget : Qt::Window); }

void Form::BeginModal() {
    modalResult_ = mrNone;
    modal_ = true;
    if (isWindow()) setWindowModality(Qt::ApplicationModal);
    Show();
}

bool Form::EndModal() {
    CloseAction action = CloseAction::Hide;
    if (!RunCloseHandling(action)) {
        modalResult_ = mrNone;
        return false;
    }
    LeaveModal();
    return true;
}

int Form::ExecModal() {
    BeginModal();
    for (;;) {
        if (modalResult_ == mrNone) {
            QEventLoop loop;
            modalLoop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            modalLoop_ = nullptr;
            if (modalResult_ == mrNone) {
                // The application is quitting: end without asking.
                modalResult_ = mrCancel;
                LeaveModal();
                break;
            }
        }
        if (EndModal()) break;
    }
    return modalResult_;
}

void Form::setVisible(bool visible) {
    const bool wasVisible = !isHidden();
    if (visible && !wasVisible && OnShow) OnShow();
    QWidget::setVisible(visible);
    if (!visible && wasVisible && OnHide) OnHide();
}

void Form::closeEvent(QCloseEvent* event) {
    // The form decides itself whether and how it closes; it is never
    // destroyed by closing.
    event->ignore();
    Close();
}

bool Form::RunCloseHandling(CloseAction& action) {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return false;
    action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    return action != CloseAction::None;
}

void Form::LeaveModal() {
    modal_ = false;
    hide();
    if (isWindow()) setWindowModality(Qt::NonModal);
}

}  // namespace ui
