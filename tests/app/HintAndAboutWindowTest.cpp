/*
 * Drives the hint and About windows through the test fixture and its scripted dialogs, and checks
 * what the windows show. The hint tests queue scripted modal answers whose callbacks record the
 * form's label and button while it is up. They also check that Close ends a scripted run, a real
 * Qt modal loop and a plain non-modal showing. The About tests walk every version tab and parse
 * its release-note memo with two small helpers that collect list item numbers. They also check
 * that the window reopens on the newest page, or on the page last picked.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <ostream>
#include <string>
#include <vector>

#include "app/HintWindow.h"
#include "app/AboutWindow.h"
#include "app/ReleaseNotes.h"
#include "tests/support/VexFixture.h"

namespace {

using testing_support::VexFixture;

// What the hint window showed while it was up.
struct ShownHint {
    std::string label;
    std::string button;
    bool buttonVisible = false;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of showings, and PrintTo makes
    // gtest print a mismatch as the quoted label and button.
    bool operator==(const ShownHint&) const = default;
    friend void PrintTo(const ShownHint& hint, std::ostream* out) {
        *out << '"' << hint.label << "\" / \"" << hint.button << '"' << (hint.buttonVisible ? "" : " (hidden)");
    }
};

TEST(HintWindow, EveryReportShowsItsOwnText) {
    VexFixture f;
    f.app.CreateWindows();
    // The empty third report follows "MCU link error", so a label left over from the previous
    // showing would show up as a mismatch.
    const std::vector<std::string> reports = {"No USB Device", "MCU link error", "", "Please load code in Buffer 0"};
    std::vector<ShownHint> shown;
    for (size_t i = 0; i < reports.size(); ++i) {
        // One answer is queued per report before any hint is shown, so each ShowHint below finds
        // an answer waiting, and its callback snapshots the form during that showing.
        f.dialogs.AnswerModal(ui::mrOk, [&shown](ui::Form& form) {
            auto& hint = static_cast<vex::THintForm1&>(form);
            shown.push_back({hint.Label1->Caption(), hint.Button1->Caption(), hint.Button1->isVisible()});
        });
    }
    for (const auto& report : reports) f.app.ShowHint(report);

    std::vector<ShownHint> expected;
    for (const auto& report : reports) expected.push_back({report, "Close", true});
    EXPECT_EQ(shown, expected) << "the label is refreshed at every showing, an empty text included";
    EXPECT_EQ(f.app.HintMessage, reports.back()) << "the message keeps its last value";
    ASSERT_EQ(f.dialogs.Calls().size(), reports.size());
    for (const auto& call : f.dialogs.Calls()) {
        EXPECT_EQ(call.kind, ui::DialogKind::ShowModal);
        // rfind with position 0 only matches at the start, so this is a prefix test on the dialog
        // caption.
        EXPECT_EQ(call.caption.rfind("Err message", 0), 0u) << call.caption;
    }
    EXPECT_FALSE(f.app.HintForm1->Visible());
}

TEST(HintWindow, CloseEndsTheModalRun) {
    VexFixture f;
    f.app.CreateWindows();
    vex::THintForm1& hint = *f.app.HintForm1;

    // Scripted run: the click decides the result, not the scripted answer.
    f.dialogs.AnswerModal(ui::mrOk, [](ui::Form& form) { static_cast<vex::THintForm1&>(form).Button1->Click(); });
    // The scripted answer is mrOk, but the click inside the callback makes the run return
    // mrCancel.
    EXPECT_EQ(hint.ShowModal(), ui::mrCancel);
    EXPECT_FALSE(hint.Visible());

    // A real modal loop ends when the button is clicked.
    f.app.HintMessage = "MCU link error";
    // A zero-delay timer fires only once ExecModal's event loop is running. Clicking before that
    // call would come before any loop existed, and the loop would then have nothing to end it.
    QTimer::singleShot(0, &hint, [&hint] {
        EXPECT_EQ(hint.Label1->Caption(), "MCU link error");
        hint.Button1->click();
    });
    EXPECT_EQ(hint.ExecModal(), ui::mrCancel);
    EXPECT_FALSE(hint.Visible());
    EXPECT_FALSE(hint.InModalRun());

    // Shown without a modal run, "Close" just hides it.
    hint.Show();
    // Calling the handler directly, with no modal run in progress, checks that it still hides the
    // form.
    hint.Button1Click();
    EXPECT_FALSE(hint.Visible());
}

// The numbers of the items right after a list header, until the blank line
// or the end of the notes.
std::vector<std::string> ItemNumbersAfter(const std::vector<std::string>& lines, const std::string& header) {
    std::vector<std::string> numbers;
    size_t i = 0;
    while (i < lines.size() && lines[i] != header) ++i;
    // Keeps each line's text up to its first space. For example, "Corrections:", "1. x", "2. y",
    // "" gives {"1.", "2."}. A line without a space is kept whole, because find returns npos.
    for (++i; i < lines.size() && !lines[i].empty(); ++i) numbers.push_back(lines[i].substr(0, lines[i].find(' ')));
    return numbers;
}

std::vector<std::string> CountingTo(size_t count) {
    std::vector<std::string> numbers;
    // CountingTo(3) gives {"1.", "2.", "3."}, the expected numbering for a three-item list.
    for (size_t n = 1; n <= count; ++n) numbers.push_back(std::to_string(n) + ".");
    return numbers;
}

TEST(AboutWindow, VersionPagesInOrderWithTheirNotes) {
    struct Page {
        std::string caption;
        bool verticalScrollBar;
    };
    const std::vector<Page> pages = {{"V5.0", true},  {"V5.1", false}, {"V5.2", true}, {"V6.0", false},
                                     {"V6.1", false}, {"V6.2", true},  {"V6.3", true}, {"V6.4", true}};
    VexFixture f;
    f.app.CreateWindows();
    vex::TfInfoForm& about = *f.app.fInfoForm;

    ASSERT_EQ(about.PageControl1->PageCount(), static_cast<int>(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].caption);
        const int index = static_cast<int>(i);
        EXPECT_EQ(about.PageControl1->Page(index)->Caption(), pages[i].caption);
        EXPECT_EQ(about.PageControl1->tabText(index).toStdString(), pages[i].caption);
        // Memos is indexed in step with the tab pages, and each memo must sit on its own page.
        const ui::Memo& memo = *about.Memos[i];
        EXPECT_EQ(memo.parentWidget(), about.PageControl1->Page(index));
        EXPECT_TRUE(memo.ReadOnly());
        EXPECT_EQ(memo.verticalScrollBarPolicy(),
                  pages[i].verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

        const std::vector<std::string> lines = memo.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "[" + pages[i].caption + " Patch Information]");
        const auto corrections = ItemNumbersAfter(lines, "Corrections:");
        const auto functions = ItemNumbersAfter(lines, "New functions:");
        EXPECT_FALSE(corrections.empty());
        EXPECT_FALSE(functions.empty());
        EXPECT_EQ(corrections, CountingTo(corrections.size())) << "each list is numbered from 1";
        EXPECT_EQ(functions, CountingTo(functions.size()));
        for (const auto& line : lines) {
            EXPECT_EQ(line.find("http"), std::string::npos) << line;
            EXPECT_EQ(line.find("www."), std::string::npos) << line;
        }
    }
    // An unknown version has no notes at all.
    EXPECT_TRUE(vex::ReleaseNoteLines("V9.9").empty());

    EXPECT_EQ(about.Label2->Caption(), "Version: V6.4");
    const std::string os = about.Label1->Caption();
    EXPECT_EQ(os.rfind("Use For OS: ", 0), 0u) << os;
    // "Use For OS:  " is 13 characters, so the caption needs at least one character of system name
    // on top of the trailing space checked next.
    EXPECT_GT(os.size(), std::string("Use For OS:  ").size()) << "names the system";
    EXPECT_EQ(os.back(), ' ');
    for (const ui::Label* label : {about.Label1, about.Label2, about.Label3}) {
        EXPECT_EQ(label->FontColor(), ui::color::Green) << label->Caption();
        EXPECT_EQ(label->Caption().find("http"), std::string::npos);
    }
}

TEST(AboutWindow, OpensOnTheNewestVersionAndKeepsThePagePicked) {
    VexFixture f;
    f.app.CreateWindows();
    vex::TfInfoForm& about = *f.app.fInfoForm;
    // The last page index, for example 7 for the eight version pages above.
    const int newest = vex::TfInfoForm::kPageCount - 1;

    about.Show();
    EXPECT_EQ(about.PageControl1->ActivePageIndex(), newest);
    EXPECT_EQ(about.PageControl1->currentWidget(), about.TabSheets[static_cast<size_t>(newest)]);
    about.Close();
    about.Show();
    EXPECT_EQ(about.PageControl1->ActivePageIndex(), newest) << "still the newest until the user picks another";

    // setCurrentIndex stands in for the user's own tab choice, which Close and Show must then
    // preserve.
    about.PageControl1->setCurrentIndex(2);  // the user picks "V5.2"
    EXPECT_EQ(about.PageControl1->ActivePage()->Caption(), "V5.2");
    about.Close();
    EXPECT_FALSE(about.Visible());
    about.Show();
    EXPECT_EQ(about.PageControl1->ActivePageIndex(), 2);
    EXPECT_EQ(about.PageControl1->currentWidget(), about.TabSheets[2]);
    EXPECT_TRUE(f.dialogs.Calls().empty()) << "the About window is not modal";
}

}  // namespace
