// The real file dialogs of QtDialogs (the non-native Qt dialog, offscreen):
// the file type the user leaves selected comes back as the filter's number,
// whatever text Qt hands back for it, and a typed name comes back as chosen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/RealFileDialogUser.h"
#include "tests/support/TempFolder.h"
#include "ui/FileFilter.h"
#include "ui/QtDialogs.h"

namespace {

using testing_support::RealFileDialogUser;
using testing_support::TempFolder;

TEST(QtFileDialog, TheFileTypeTheUserPicksIsTheFilterChosen) {
    struct Case {
        const char* filter;
        int shownFirst;
        int picked;
    };
    const Case cases[] = {
        {"KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro", 1, 2},
        {"KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro", 2, 1},
        {"Test Pattenl(*.pat)|*.pat|Registerl(*.pro)|*.pro", 1, 2},
        {"Hex|*.hex|Binary|*.bin;*.b1n|All files|*.*", 1, 3},
        {"|*.txt|Logs|*.log", 2, 1},  // a description left empty shows the patterns
    };
    TempFolder folder;
    const std::string existing = (folder.path() / "chosen.pro").string();
    std::ofstream(existing) << "x";
    ui::QtDialogs dialogs("test");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        for (const bool save : {false, true}) {
            RealFileDialogUser user;
            user.Answer(c.picked, save ? (folder.path() / "new name").string() : existing);
            int chosen = -1;
            ui::FileDialogOptions options;
            options.filter = c.filter;
            options.filterIndex = c.shownFirst;
            options.chosenFilterIndex = &chosen;
            const auto path = save ? dialogs.SaveFile(options) : dialogs.OpenFile(options);
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, save ? (folder.path() / "new name").string() : existing);
            EXPECT_EQ(chosen, c.picked) << (save ? "save" : "open");
        }
    }
}

TEST(QtFileDialog, ATextQtHandsBackIsMatchedToItsFilter) {
    const char* filter = "KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro|Same|*.a|Same|*.b";
    EXPECT_EQ(ui::NameFilterIndex(filter, "KSX bench desk(*.pro) (*.[pP][rR][oO])"), 2) << "the whole filter";
    EXPECT_EQ(ui::NameFilterIndex(filter, "KSX bench desk(*.pro)"), 2) << "the description alone";
    EXPECT_EQ(ui::NameFilterIndex(filter, "KSX bench desk(*.ksx)"), 1);
    EXPECT_EQ(ui::NameFilterIndex(filter, "Same"), 0) << "two filters of that name";
    EXPECT_EQ(ui::NameFilterIndex(filter, "Other"), 0);
    EXPECT_EQ(ui::NameFilterIndex("", ""), 0);
}

}  // namespace
