/*
 * Finds the program's top-level forms and checks each one against the window list. ProgramForms
 * keeps only ui::Form windows and orders them by a key of caption, class and label texts.
 * CheckOpenWindows numbers forms of one caption in that order and pairs each with the listed entry
 * of the same caption and position. It then runs the three fault checks on every view, saves
 * pictures when asked, and adds to checked_. The destructor compares checked_ with the list, so
 * checks from several CheckOpenWindows calls add up.
 */
#include "tests/support/WindowCheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeinfo>
#include <utility>

#include "tests/support/LayoutCheck.h"
#include "tests/support/WindowList.h"
#include "ui/Form.h"

namespace testing_support {

namespace {

// A file name from a window's caption and view: characters a file name
// cannot hold, and blanks at either end, give way.
QString PictureName(const std::string& caption, const std::string& view) {
    // Trimming comes before the replacement, so only outer blanks go; for caption "Quorvex Bench
    // Desk v6.4" and view "HDCP / Write" the name is "Quorvex Bench Desk v6.4 - HDCP _ Write.png".
    QString name = QString::fromStdString(view.empty() ? caption : caption + " - " + view).trimmed();
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|')
            c = u'_';
    }
    return name + ".png";
}

void SavePicture(QWidget& window, const std::string& program, const std::string& caption, const std::string& view) {
    const char* folder = std::getenv("BENCHDESK_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const QDir dir(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(program));
    // ASSERT_TRUE returns from this void function on failure, so no save is tried into a folder
    // that could not be made.
    ASSERT_TRUE(dir.mkpath("."));
    EXPECT_TRUE(window.grab().toImage().save(dir.filePath(PictureName(caption, view)))) << caption << " " << view;
}

std::string WindowSortKey(ui::Form& form) {
    // The caption comes first, so sorting groups forms by caption; class name and label texts only
    // order forms whose captions are equal.
    std::string key = form.Caption() + '\n' + typeid(form).name();
    for (const QLabel* label : form.findChildren<QLabel*>()) key += '\n' + label->text().toStdString();
    return key;
}

}  // namespace

std::vector<ui::Form*> ProgramForms() {
    std::vector<ui::Form*> forms;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<ui::Form*>(top)) forms.push_back(form);
    }
    // Qt lists its windows in no fixed order; windows that share a caption
    // keep one order from run to run (and so their picture names) by their
    // class and then by the texts they show.
    std::vector<std::pair<std::string, ui::Form*>> keyed;
    for (ui::Form* form : forms) keyed.emplace_back(WindowSortKey(*form), form);
    // A stable sort keeps Qt's own order for forms whose keys are identical.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // keyed holds one pair per form, so it is exactly as long as forms.
    for (size_t i = 0; i < forms.size(); ++i) forms[i] = keyed[i].second;
    return forms;
}

void WindowCheck::CheckOpenWindows() {
    const std::vector<ListedWindow>& listed = ListedWindows(program_);
    std::map<std::string, int> seen;  // windows of one caption so far
    for (ui::Form* form : ProgramForms()) {
        const std::string caption = form->Caption();
        // The post-increment yields the count before this form, so the first form of a caption
        // gets index 0 and the second is named "<caption> (2)".
        const int index = seen[caption]++;
        // Windows that share a caption are told apart by their order.
        const std::string name = index == 0 ? caption : caption + " (" + std::to_string(index + 1) + ")";
        SCOPED_TRACE(program_ + " window \"" + name + "\"");
        const ListedWindow* match = nullptr;
        int matches = 0;
        for (const ListedWindow& window : listed) {
            // matches counts only entries with this caption, so the index-th form pairs with the
            // index-th such entry, e.g. the second "Error v6.4" form with the second listed "Error
            // v6.4".
            if (window.caption == caption && matches++ == index) match = &window;
        }
        if (match == nullptr) ADD_FAILURE() << "a window not in the list of " << program_ << "'s windows";
        // max keeps the highest count any call reached, so a later call seeing fewer windows of
        // this caption does not lower it.
        checked_[caption] = std::max(checked_[caption], index + 1);
        // Read before Show, so the form is hidden again only if it was hidden before.
        const bool wasHidden = form->isHidden();
        form->Show();
        std::vector<std::string> views;
        ForEachView(*form, [&](const std::string& view) {
            views.push_back(view);
            const std::string where = program_ + " \"" + name + (view.empty() ? "" : " / " + view) + "\": ";
            for (const std::string& fault : LayoutFaults(*form)) ADD_FAILURE() << where << fault;
            for (const std::string& fault : NameFaults(*form)) ADD_FAILURE() << where << fault;
            for (const std::string& fault : AccessibleFaults(*form)) ADD_FAILURE() << where << fault;
            SavePicture(*form, program_, name, view);
        });
        if (match != nullptr) {
            EXPECT_EQ(views, match->views) << "the views listed for the window";
        } else {
            // An unlisted window still prints its views, which gives what its list entry would
            // need.
            ADD_FAILURE() << "its views: " << ::testing::PrintToString(views);
        }
        if (wasHidden) form->Hide();
    }
}

WindowCheck::~WindowCheck() {
    std::map<std::string, int> listed;
    // Duplicate captions are counted, so both listed "Error v6.4" windows must have been checked.
    for (const ListedWindow& window : ListedWindows(program_)) ++listed[window.caption];
    for (const auto& [caption, count] : listed) {
        // operator[] reads a caption never checked as 0, which fails whenever that caption is
        // listed.
        if (checked_[caption] < count) {
            ADD_FAILURE() << program_ << " window \"" << caption << "\" was never checked";
        }
    }
}

}  // namespace testing_support
