// The 1-to-4 writer file chooser: its two layouts and what a pick records.

#include <gtest/gtest.h>

#include "isp/WriterFileChooserWindow.h"
#include "tests/support/FileContents.h"
#include "tests/support/VexFixture.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"

namespace {

using testing_support::VexFixture;

TEST(WriterFileChooser, TheTwoLayouts) {
    VexFixture f;
    f.Start();
    vex::TForm_LD& ld = *f.app.Form_LD;
    // The one-writer layout hides the second label and the third and fourth rows, and moves the
    // rows up.
    ld.SetLayout(vex::TForm_LD::kOneWriterLayout);
    EXPECT_EQ(ld.Label1->Caption(), "KSX7310_1To4");
    EXPECT_EQ(ld.Label2->Caption(), "");
    EXPECT_TRUE(ld.Label2->isHidden());
    EXPECT_TRUE(ld.PathBox[2]->isHidden());
    EXPECT_TRUE(ld.RowButton[3]->isHidden());
    EXPECT_EQ(ld.PathBox[3]->y(), 10);
    EXPECT_EQ(ld.Button3->y(), 81);
    EXPECT_EQ(ld.ClientHeight(), 126);
    // Positions and client height are fixed pixel values for each layout.
    EXPECT_EQ(ld.PathBox[1]->y(), 48);

    ld.SetLayout(7);  // no such mode: nothing changes
    EXPECT_EQ(ld.ClientHeight(), 126);

    // The two-writer layout shows every row and grows the client height from 126 to 186.
    ld.SetLayout(vex::TForm_LD::kTwoWriterLayout);
    EXPECT_EQ(ld.Label1->Caption(), "KSX7320_1To4_M1");
    EXPECT_EQ(ld.Label2->Caption(), "KSX7320_1To4_M2");
    EXPECT_FALSE(ld.PathBox[2]->isHidden());
    EXPECT_EQ(ld.PathBox[2]->y(), 96);
    EXPECT_EQ(ld.RowButton[3]->y(), 120);
    EXPECT_EQ(ld.Button3->y(), 151);
    EXPECT_EQ(ld.ClientHeight(), 186);
}

TEST(WriterFileChooser, APickRecordsTheNameAndWhetherItOpened) {
    VexFixture f;
    f.Start();
    vex::TForm_LD& ld = *f.app.Form_LD;
    const auto good = (f.systemFolder.path() / "writer.h00").string();
    testing_support::WriteBytes(good, ":00000001FF\r\n");
    const auto missing = (f.systemFolder.path() / "gone.H00").string();

    f.dialogs.AnswerOpenFile(std::nullopt);  // cancelled: nothing
    ld.Button1Click();
    // A cancel on the first pick leaves the row unloaded with no path.
    EXPECT_EQ(ld.WriterFileLoaded[0], 0);
    EXPECT_EQ(ld.WriterFilePath[0], "");

    f.dialogs.AnswerOpenFile(good);
    ld.Button1Click();
    EXPECT_EQ(ld.WriterFileLoaded[0], 1);
    EXPECT_EQ(ld.WriterFilePath[0], good);
    EXPECT_EQ(ld.WriterFileOpenedPath[0], good);
    EXPECT_EQ(ld.PathBox[0]->Text(), good);
    // Button1 uses the H00 filter.
    EXPECT_EQ(f.dialogs.Calls().back().file.filter, "H00|*.h00;*.H00");

    f.dialogs.AnswerOpenFile(std::nullopt);  // a cancel keeps the earlier pick
    ld.Button1Click();
    EXPECT_EQ(ld.WriterFilePath[0], good);

    // A file that does not open, said with why: only the chosen name changes.
    f.dialogs.AnswerOpenFile(missing);
    ld.Button1Click();
    EXPECT_EQ(f.dialogs.Messages().back(), "Can not open file\nCannot read " + missing + ": No such file or directory");
    EXPECT_EQ(ld.WriterFilePath[0], missing);
    // The opened path and the box text keep the last file that opened.
    EXPECT_EQ(ld.WriterFileOpenedPath[0], good);
    EXPECT_EQ(ld.PathBox[0]->Text(), good);
    EXPECT_EQ(ld.WriterFileLoaded[0], 1);

    f.dialogs.AnswerOpenFile(std::nullopt);
    // Button5 is the fourth row: it uses the H01 filter, and its cancel leaves that row unloaded.
    ld.Button5Click();
    EXPECT_EQ(f.dialogs.Calls().back().file.filter, "H01|*.h01;*.H01");
    EXPECT_EQ(ld.WriterFileLoaded[3], 0);
}

}  // namespace
