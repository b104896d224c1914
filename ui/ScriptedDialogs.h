#pragma once
// Dialogs for tests: records every dialog the code shows and gives the
// answers the test queued, in order. Message boxes with only an OK button and
// ShowMessage answer themselves (IDOK) and take no answer from the queue.
// A dialog without a fitting answer is reported as a failure (never waits for
// a user) and gets the answer of a cancelling user; answers never used are
// reported when the object goes.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

namespace ui {

enum class DialogKind { MessageBox, ShowMessage, ShowModal, OpenFile, SaveFile, ChooseColor, InputQuery };

const char* DialogKindName(DialogKind kind);

struct DialogCall {
    DialogKind kind = DialogKind::MessageBox;
    std::string text;     // message, input prompt
    std::string caption;  // box caption, form caption, input caption, file dialog title
    unsigned flags = 0;   // message box flags
    FileDialogOptions file;  // file dialogs
    std::string value;       // input: the proposed text
    BgrColor color = 0;      // colour dialog: the initial colour
};

class ScriptedDialogs : public Dialogs {
public:
    using FailureReporter = std::function<void(const std::string& message)>;

    // Failures go to report (a test framework's failure), and are kept in
    // Failures() either way.
    explicit ScriptedDialogs(FailureReporter report = {});
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // For a message box: one of its buttons (IDYES, ...).
    void AnswerMessageBox(int id);
    // For a modal form: the form is shown (its OnShow runs), whileShown can
    // work with it as the user would, then it ends with the modal result it
    // got or, when none, modalResult; its close handling runs.
    void AnswerModal(int modalResult, std::function<void(Form&)> whileShown = {});
    // For a file dialog: the chosen path, or nothing for Cancel, and the
    // filter the user left selected (0: the one the dialog showed first).
    void AnswerOpenFile(std::optional<std::string> path, int filterIndex = 0);
    void AnswerSaveFile(std::optional<std::string> path, int filterIndex = 0);
    void AnswerColor(std::optional<BgrColor> color);
    void AnswerInput(std::optional<std::string> text);

    // Called with each dialog while it is up, before it is answered: what
    // the test does meanwhile, as the user or another program would.
    std::function<void(const DialogCall& shown)> WhileShown;

    const std::vector<DialogCall>& Calls() const { return calls_; }
    // The texts of the message boxes and ShowMessage calls, in order.
    std::vector<std::string> Messages() const;
    void ClearCalls() { calls_.clear(); }
    size_t PendingAnswers() const { return answers_.size(); }
    const std::vector<std::string>& Failures() const { return failures_; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void ShowMessage(const std::string& text) override;
    int ShowModal(Form& form) override;
    std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
    std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
    std::optional<BgrColor> ChooseColor(BgrColor initial) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;
    // Beeps are counted, not answered.
    void Beep() override { ++beeps_; }
    int Beeps() const { return beeps_; }

private:
    struct Answer {
        DialogKind kind;
        int id = 0;
        std::optional<std::string> text;
        std::optional<BgrColor> color;
        std::function<void(Form&)> whileShown;
    };

    // The next answer when it is for this kind of dialog; otherwise reports
    // the failure and leaves the queue as it is.
    std::optional<Answer> Take(const DialogCall& call);
    std::optional<std::string> FileAnswer(DialogKind kind, const FileDialogOptions& options);
    void Fail(const std::string& message);
    // The dialog just recorded is up; returns its place in the calls, which
    // the hook may add to.
    size_t Shown();

    FailureReporter report_;
    std::deque<Answer> answers_;
    std::vector<DialogCall> calls_;
    int beeps_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace ui
