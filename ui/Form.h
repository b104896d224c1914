#pragma once
// A window of a program. Each is created once, at start-up, and lives until
// the program ends: showing and closing it only shows and hides it. Closing
// runs OnCloseQuery (which may keep it open) and OnClose (which may keep it
// open or minimise it). Closing the main form ends the application's event
// loop. Modal runs go through the program's Dialogs.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/Control.h"
#include "ui/Keys.h"

class QEventLoop;

namespace ui {

class Dialogs;

enum class CloseAction { None, Hide, Minimize };

class Form : public QWidget {
public:
    // A top-level window, hidden until shown.
    explicit Form(Dialogs& dialogs, QWidget* parent = nullptr);

    Dialogs& FormDialogs() const { return dialogs_; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }
    void Show();
    void Hide() { hide(); }
    // Runs the close handling, then hides the form (see above). On a modal
    // form: sets the modal result to mrCancel, which ends the modal run.
    void Close();

    // Through FormDialogs(): shows the form modally until it has a modal
    // result, then closes it and returns the result.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A result other than mrNone ends a modal run.
    void SetModalResult(int modalResult);
    bool InModalRun() const { return modal_; }

    // The client area; a form's Width and Height are the same here.
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height) { resize(width, height); }

    // Puts the form inside another widget (or back on its own, with nullptr).
    void SetParentWidget(QWidget* parent);

    bool IsMainForm() const { return mainForm_; }
    void SetMainForm(bool mainForm) { mainForm_ = mainForm; }

    // With KeyPreview on, OnKeyDown sees every key pressed in the form before
    // the focused control does; a key it clears goes no further. Off, it
    // sees only keys that reach the form itself.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on);
    KeyDownHandler OnKeyDown;

    Handler OnCreate;  // run by CreateForm
    Handler OnShow;    // before the form becomes visible
    Handler OnHide;    // after it was hidden
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(CloseAction& action)> OnClose;  // action starts as Hide

    // For Dialogs implementations: a modal run is BeginModal, then the
    // user's work until ModalResult is set, then EndModal, which runs the
    // close handling and returns false (with the result cleared) when that
    // keeps the form open. ExecModal does all of it in a local event loop.
    void BeginModal();
    bool EndModal();
    int ExecModal();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // OnCloseQuery and OnClose; false when the form stays open.
    bool RunCloseHandling(CloseAction& action);
    void LeaveModal();

    Dialogs& dialogs_;
    int modalResult_ = 0;
    bool modal_ = false;
    bool mainForm_ = false;
    bool keyPreview_ = false;
    QEventLoop* modalLoop_ = nullptr;
};

// Creates a form and runs its OnCreate, as the application creates the
// program's windows at start-up.
template <class F, class... Args>
std::unique_ptr<F> CreateForm(Args&&... args) {
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    if (form->OnCreate) form->OnCreate();
    return form;
}

}  // namespace ui
