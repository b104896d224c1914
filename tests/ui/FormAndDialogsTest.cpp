/*
 * These tests cover a Form's event order and modal runs, and the scripted dialog service the tests
 * answer in place of a user. HintForm logs every form event, so each test compares a sequence.
 * Close first asks OnCloseQuery, then lets OnClose pick an action, and only a hiding action fires
 * OnHide. ExecModal runs a real event loop that a button's modal result ends, while ShowModal
 * under TestDialogs takes a queued answer. Answers are queued in order and each dialog takes the
 * next one. ScriptedDialogs reports a missing or unfitting answer through its callback instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/support/TestDialogs.h"
#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ScriptedDialogs.h"

namespace ui {
namespace {

// A small modal window: a label its show handler fills, and OK and Cancel
// buttons with modal results; every form event is logged.
class HintForm : public Form {
public:
    explicit HintForm(Dialogs& dialogs) : Form(dialogs), message(this), ok(this), cancel(this) {
        SetCaption("Err message");
        ok.SetModalResult(mrOk);
        cancel.SetModalResult(mrCancel);
        OnCreate = [this] { log.push_back("create"); };
        // The label gets the hint each time the form is shown, not when it is built.
        OnShow = [this] {
            log.push_back("show");
            message.SetCaption(hint);
        };
        OnHide = [this] { log.push_back("hide"); };
        OnCloseQuery = [this](bool& canClose) {
            log.push_back("closequery");
            canClose = closable;
        };
        OnClose = [this](CloseAction& action) {
            log.push_back("close");
            action = closeAction;
        };
    }

    Label message;
    Button ok;
    Button cancel;
    std::string hint = "No USB Device";
    bool closable = true;
    CloseAction closeAction = CloseAction::Hide;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// closable=false logs only closequery and the form stays visible. CloseAction::None logs
// closequery and close and the form still stays. Hide adds hide. Closing the hidden form logs
// closequery and close but no second hide.
TEST(UiFormTest, ClosingHidesTheFormAfterItsCloseHandling) {
    testing_support::TestDialogs dialogs;
    auto form = CreateForm<HintForm>(dialogs);
    form->Show();
    EXPECT_TRUE(form->Visible());
    form->closable = false;
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->closable = true;
    form->closeAction = CloseAction::None;
    // QWidget's own close, from the close box, runs the same handlers as Close.
    form->close();  // the window's close box
    EXPECT_TRUE(form->Visible());
    form->closeAction = CloseAction::Hide;
    form->Close();
    EXPECT_FALSE(form->Visible());
    // Closing a hidden form still runs its close handling.
    form->Close();
    EXPECT_EQ(form->log, (Log{"create", "show", "closequery", "closequery", "close", "closequery", "close", "hide",
                              "closequery", "close"}));
    form->Show();
    EXPECT_EQ(form->message.Caption(), "No USB Device");
}

// The 0 ms timer fires once exec has started its loop. Closing the main form then makes exec
// return 0, and the 5000 ms guard would return 1.
TEST(UiFormTest, ClosingTheMainFormEndsTheEventLoop) {
    testing_support::TestDialogs dialogs;
    HintForm form(dialogs);
    form.SetMainForm(true);
    form.Show();
    QTimer::singleShot(0, &form, [&] { form.Close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // a hang fails instead
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form.Visible());
}

// The zero timer fires inside ExecModal's loop. Clicking ok, whose modal result is mrOk, ends the
// run and runs the close handling. The log has no "create": this form is built directly, while the
// first test used CreateForm.
TEST(UiFormTest, RealModalRunEndsWithTheModalResultOfTheButtonClicked) {
    testing_support::TestDialogs dialogs;
    HintForm form(dialogs);
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.InModalRun());
        EXPECT_TRUE(form.isVisible());
        form.ok.click();
    });
    EXPECT_EQ(form.ExecModal(), mrOk);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.log, (Log{"show", "closequery", "close", "hide"}));

    // Closing a modal form ends the run with mrCancel.
    QTimer::singleShot(0, &form, [&] { form.Close(); });
    EXPECT_EQ(form.ExecModal(), mrCancel);
}

// The first box has only OK and gets IDOK without taking the queued IDNO, which the third box then
// receives.
TEST(UiScriptedDialogsTest, RecordsEveryDialogAndGivesTheQueuedAnswers) {
    testing_support::TestDialogs dialogs;
    dialogs.AnswerMessageBox(IDNO);
    dialogs.AnswerOpenFile("/tmp/page.txt");
    dialogs.AnswerSaveFile(std::nullopt);
    dialogs.AnswerColor(0x00A6CAF0);
    dialogs.AnswerInput("Fx");

    EXPECT_EQ(dialogs.MessageBox("Can not find the help file!", "Help", MB_OK | MB_ICONERROR), IDOK);
    dialogs.ShowMessage("Caution: you have opened this tool!!");
    EXPECT_EQ(dialogs.MessageBox("Save the changes?", "Compare", MB_YESNO | MB_ICONQUESTION), IDNO);
    FileDialogOptions open;
    open.filter = "Text|*.txt|All|*.*";
    open.initialDir = "/tmp";
    EXPECT_EQ(dialogs.OpenFile(open), "/tmp/page.txt");
    EXPECT_EQ(dialogs.SaveFile({}), std::nullopt);
    EXPECT_EQ(dialogs.ChooseColor(0x00FFFFEB), 0x00A6CAF0u);
    EXPECT_EQ(dialogs.InputQuery("Search Item", "Find:", "0x"), "Fx");

    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Can not find the help file!",
                                                            "Caution: you have opened this tool!!",
                                                            "Save the changes?"}));
    // Records follow call order: 0 the help box, 1 ShowMessage, 2 the save box, 3 OpenFile, 4
    // SaveFile, 5 ChooseColor, 6 InputQuery. Record 6 holds the offered default "0x", not the
    // answer.
    const auto& calls = dialogs.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].caption, "Help");
    EXPECT_EQ(calls[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(calls[3].kind, DialogKind::OpenFile);
    EXPECT_EQ(calls[3].file.filter, "Text|*.txt|All|*.*");
    EXPECT_EQ(calls[3].file.initialDir, "/tmp");
    EXPECT_EQ(calls[5].color, 0x00FFFFEBu);
    EXPECT_EQ(calls[6].value, "0x");
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

// The callback runs while the form is shown. Clicking cancel there ends the run with mrCancel
// instead of the queued mrOk, and the call is recorded under the form's caption.
TEST(UiScriptedDialogsTest, ModalAnswerShowsTheFormLetsTheTestWorkItAndRunsItsCloseHandling) {
    testing_support::TestDialogs dialogs;
    HintForm form(dialogs);
    std::string shownText;
    dialogs.AnswerModal(mrOk, [&](Form& shown) {
        EXPECT_TRUE(shown.Visible());
        shownText = form.message.Caption();
        form.cancel.click();  // the user's choice wins over the queued result
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(shownText, "No USB Device");
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(dialogs.Calls().back().caption, "Err message");

    // Without a callback the queued result is returned, and the full show and close sequence is
    // still logged.
    dialogs.AnswerModal(mrOk);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.log, (Log{"show", "closequery", "close", "hide", "show", "closequery", "close", "hide"}));
}

// The inner block ends the ScriptedDialogs' life, which is when an answer never used is reported.
// An unanswered box returns 0, and an unanswered ShowModal gives mrCancel and hides the form.
TEST(UiScriptedDialogsTest, ADialogWithoutAFittingAnswerFailsAtOnceInsteadOfWaiting) {
    std::vector<std::string> failures;
    {
        ScriptedDialogs dialogs([&](const std::string& message) { failures.push_back(message); });
        HintForm form(dialogs);
        EXPECT_EQ(dialogs.MessageBox("Overwrite?", "Save", MB_YESNO), 0);
        EXPECT_EQ(form.ShowModal(), mrCancel);
        EXPECT_FALSE(form.Visible());

        dialogs.AnswerOpenFile("/tmp/x.txt");
        // The wrong-kind answer stays queued, so OpenFile below still receives it.
        EXPECT_EQ(dialogs.MessageBox("Retry?", "Bus", MB_RETRYCANCEL), 0);  // next answer is for a file dialog
        EXPECT_EQ(dialogs.OpenFile({}), "/tmp/x.txt");

        dialogs.AnswerMessageBox(IDYES);
        // IDYES is taken and rejected here, which leaves only the IDOK answer unused.
        EXPECT_EQ(dialogs.MessageBox("Retry?", "Bus", MB_RETRYCANCEL), 0);  // not a button of the box
        dialogs.AnswerMessageBox(IDOK);                                      // never used
    }
    // The five reports appear in the order the problems occurred, and the unused answer is
    // reported last, at destruction.
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_EQ(failures[0], "MessageBox \"Overwrite?\" was shown, but no answer is queued");
    EXPECT_EQ(failures[1], "ShowModal \"Err message\" was shown, but no answer is queued");
    EXPECT_EQ(failures[2], "MessageBox \"Retry?\" was shown, but the next queued answer is for OpenFile");
    EXPECT_EQ(failures[3], "the answer IDYES is not a button of MessageBox \"Retry?\"");
    EXPECT_EQ(failures[4], "1 queued dialog answer(s) never used, the first for MessageBox");
}

}  // namespace
}  // namespace ui
