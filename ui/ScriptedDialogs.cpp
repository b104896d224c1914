/*
 * Stands in for the real dialogs in tests. Each call is recorded in calls_, the WhileShown hook
 * runs, and the front of the answers_ queue is taken only when it is for the same kind of dialog.
 * Every missing or mismatched answer and every refused close goes through Fail, which keeps the
 * message and passes it to the reporter or, without one, to standard error. Answers still queued
 * when the object is destroyed are reported as one failure.
 */
#include "ui/ScriptedDialogs.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "ui/Form.h"

namespace ui {

namespace {

// Names a dialog in failure messages by its kind and the one field that tells it apart. ShowModal
// and ChooseColor fall to the default, which adds the caption only when there is one.
std::string Describe(const DialogCall& call) {
    std::string what = DialogKindName(call.kind);
    switch (call.kind) {
        case DialogKind::MessageBox:
        case DialogKind::ShowMessage: return what + " \"" + call.text + "\"";
        case DialogKind::InputQuery: return what + " \"" + call.caption + "\": \"" + call.text + "\"";
        case DialogKind::OpenFile:
        case DialogKind::SaveFile: return what + " with filter \"" + call.file.filter + "\"";
        default: return call.caption.empty() ? what : what + " \"" + call.caption + "\"";
    }
}

DialogCall MakeCall(DialogKind kind, std::string text, std::string caption) {
    DialogCall call;
    call.kind = kind;
    call.text = std::move(text);
    call.caption = std::move(caption);
    return call;
}

}  // namespace

const char* DialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::MessageBox: return "MessageBox";
        case DialogKind::ShowMessage: return "ShowMessage";
        case DialogKind::ShowModal: return "ShowModal";
        case DialogKind::OpenFile: return "OpenFile";
        case DialogKind::SaveFile: return "SaveFile";
        case DialogKind::ChooseColor: return "ChooseColor";
        case DialogKind::InputQuery: return "InputQuery";
    }
    // Reached only for a value outside the enumerators.
    return "dialog";
}

ScriptedDialogs::ScriptedDialogs(FailureReporter report) : report_(std::move(report)) {}

ScriptedDialogs::~ScriptedDialogs() {
    if (answers_.empty()) return;
    std::string message = std::to_string(answers_.size()) + " queued dialog answer(s) never used, the first for " +
                          DialogKindName(answers_.front().kind);
    Fail(message);
}

void ScriptedDialogs::AnswerMessageBox(int id) { answers_.push_back({DialogKind::MessageBox, id, {}, {}, {}}); }

void ScriptedDialogs::AnswerModal(int modalResult, std::function<void(Form&)> whileShown) {
    answers_.push_back({DialogKind::ShowModal, modalResult, {}, {}, std::move(whileShown)});
}

// The Answer fields are reused here: id holds the filter index and text holds the path.
void ScriptedDialogs::AnswerOpenFile(std::optional<std::string> path, int filterIndex) {
    answers_.push_back({DialogKind::OpenFile, filterIndex, std::move(path), {}, {}});
}

void ScriptedDialogs::AnswerSaveFile(std::optional<std::string> path, int filterIndex) {
    answers_.push_back({DialogKind::SaveFile, filterIndex, std::move(path), {}, {}});
}

void ScriptedDialogs::AnswerColor(std::optional<BgrColor> color) {
    answers_.push_back({DialogKind::ChooseColor, 0, {}, color, {}});
}

void ScriptedDialogs::AnswerInput(std::optional<std::string> text) {
    answers_.push_back({DialogKind::InputQuery, 0, std::move(text), {}, {}});
}

std::vector<std::string> ScriptedDialogs::Messages() const {
    std::vector<std::string> texts;
    for (const DialogCall& call : calls_) {
        if (call.kind == DialogKind::MessageBox || call.kind == DialogKind::ShowMessage) texts.push_back(call.text);
    }
    return texts;
}

int ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    calls_.push_back(MakeCall(DialogKind::MessageBox, text, caption));
    calls_.back().flags = flags;
    const size_t at = Shown();  // the hook may show dialogs of its own
    const std::vector<int> buttons = MessageBoxAnswers(flags);
    if (buttons.size() == 1) return buttons.front();
    const std::optional<Answer> answer = Take(calls_[at]);
    if (!answer) return 0;
    // The answer has already left the queue, so a wrong button still uses it up, and the caller
    // gets 0.
    if (std::find(buttons.begin(), buttons.end(), answer->id) == buttons.end()) {
        Fail("the answer " + AnswerName(answer->id) + " is not a button of " + Describe(calls_[at]));
        return 0;
    }
    return answer->id;
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
    calls_.push_back(MakeCall(DialogKind::ShowMessage, text, {}));
    Shown();
}

int ScriptedDialogs::ShowModal(Form& form) {
    calls_.push_back(MakeCall(DialogKind::ShowModal, {}, form.Caption()));
    const size_t at = Shown();  // the hook may show dialogs of its own
    const std::optional<Answer> answer = Take(calls_[at]);
    // Without an answer the form is never shown, and the caller sees a cancel.
    if (!answer) return mrCancel;
    form.BeginModal();
    if (answer->whileShown) answer->whileShown(form);
    // A result that the handler set wins. A queued mrNone becomes mrCancel, so the form has a
    // result to end with.
    if (form.ModalResult() == mrNone) form.SetModalResult(answer->id == mrNone ? mrCancel : answer->id);
    // Read before EndModal, so the value returned is the one the form ended with, even when it is
    // forced to mrCancel below.
    const int result = form.ModalResult();
    if (!form.EndModal()) {
        Fail("the modal form \"" + form.Caption() + "\" refused to close");
        form.SetModalResult(mrCancel);
        form.Hide();
    }
    return result;
}

std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogOptions& options) {
    return FileAnswer(DialogKind::OpenFile, options);
}

std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogOptions& options) {
    return FileAnswer(DialogKind::SaveFile, options);
}

std::optional<std::string> ScriptedDialogs::FileAnswer(DialogKind kind, const FileDialogOptions& options) {
    calls_.push_back(MakeCall(kind, {}, options.title));
    calls_.back().file = options;
    calls_.back().file.chosenFilterIndex = nullptr;  // the caller's, not kept
    const size_t at = Shown();  // the hook may show dialogs of its own
    const std::optional<Answer> answer = Take(calls_[at]);
    // A cancelled or unanswered dialog leaves the caller's filter index untouched.
    if (!answer || !answer->text) return std::nullopt;
    // A queued 0 keeps the filter the dialog opened with. With filterIndex 2, AnswerOpenFile(path)
    // writes 2 and AnswerOpenFile(path, 3) writes 3.
    if (options.chosenFilterIndex != nullptr) {
        *options.chosenFilterIndex = answer->id != 0 ? answer->id : options.filterIndex;
    }
    return answer->text;
}

std::optional<BgrColor> ScriptedDialogs::ChooseColor(BgrColor initial) {
    calls_.push_back(MakeCall(DialogKind::ChooseColor, {}, {}));
    calls_.back().color = initial;
    const size_t at = Shown();  // the hook may show dialogs of its own
    const std::optional<Answer> answer = Take(calls_[at]);
    // A queued empty colour is a cancel, as is a missing answer.
    return answer ? answer->color : std::nullopt;
}

std::optional<std::string> ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                       const std::string& value) {
    calls_.push_back(MakeCall(DialogKind::InputQuery, prompt, caption));
    calls_.back().value = value;
    const size_t at = Shown();  // the hook may show dialogs of its own
    const std::optional<Answer> answer = Take(calls_[at]);
    return answer ? answer->text : std::nullopt;
}

// Expects the caller to have just appended the call. It gives back an index rather than a
// reference because dialogs shown by the hook append to calls_, which can reallocate it.
size_t ScriptedDialogs::Shown() {
    const size_t at = calls_.size() - 1;
    // A copy: the hook may show a dialog of its own.
    if (WhileShown) WhileShown(DialogCall(calls_[at]));
    return at;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::Take(const DialogCall& call) {
    if (answers_.empty()) {
        Fail(Describe(call) + " was shown, but no answer is queued");
        return std::nullopt;
    }
    // A mismatch leaves the queued answer in place, so a later dialog of its kind can still take
    // it; if none does, the destructor reports it.
    if (answers_.front().kind != call.kind) {
        Fail(Describe(call) + " was shown, but the next queued answer is for " + DialogKindName(answers_.front().kind));
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::Fail(const std::string& message) {
    failures_.push_back(message);
    if (report_) {
        report_(message);
    } else {
        std::cerr << "ScriptedDialogs: " << message << '\n';
    }
}

}  // namespace ui
