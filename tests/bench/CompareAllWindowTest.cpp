// The "Compare" and "load Compare Files" windows on the simulated board:
// dumps made by "ReadAll", compared through the main window's buttons, the
// write-back of differing lines by double click, the painting of the lines,
// "Save Result", the option boxes, the remembered paths and the help.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/CompareAllWindow.h"
#include "bench/DumpCompare.h"
#include "bench/LoadCompareFilesWindow.h"
#include "bench/ReadingMessageWindow.h"
#include "bench/RegisterHelp.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "link/ScalerModels.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"
#include "tests/support/UnreadFiles.h"
#include "ui/Dialogs.h"
#include "ui/UserInput.h"

namespace {

using testing_support::Contents;
using testing_support::MakeFifo;
using testing_support::MakeSparseFile;
using testing_support::WriteBytes;

using testing_support::MainWindowBench;

using testing_support::kModel6610A;
using testing_support::kModel6650K;
using testing_support::kModel6670W;
using testing_support::kModel6695HF;

// Maps a fixture name to its file in the BENCHDESK_DUMP_FIXTURES folder with ".txt" appended, so
// Golden("EightPages6670W") names EightPages6670W.txt in that folder.
std::filesystem::path Golden(const std::string& name) {
    return std::filesystem::path(BENCHDESK_DUMP_FIXTURES) / (name + ".txt");
}

// A MainWindowBench for one scaler model, with shortcuts to the control register page, the compare
// window, its check list and the loader window. Its helpers queue each dialog answer before the
// click that needs it, because the clicked handler asks for the answer while it runs.
struct CompareAllBench : MainWindowBench {
    // The scaler blocks are attached and CheckBoxDisableReadAll is clicked before ClearLogs, so
    // the set-up's own calls are not in the logs that a test reads.
    explicit CompareAllBench(int model) : MainWindowBench(model) {
        AttachScalerBlocks();
        Page().CheckBoxDisableReadAll->click();
        ClearLogs();
    }

    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    vex::TCompareAllForm& Window() { return *app.CompareAllForm; }
    ui::CheckListBox& List() { return *Window().CheckListBoxAllRegister; }
    vex::TLoadCompareFiles& Loader() { return *app.LoadCompareFiles; }
    // ReadAll writes its dump into app.services.systemFolder, while the backup lives in the
    // bench's systemFolder; KeepBackup copies the first to the second.
    std::filesystem::path DumpPath() const { return app.services.systemFolder / "ReadAllRegister.txt"; }
    std::filesystem::path BackupPath() const { return systemFolder / "backup.txt"; }

    // "ReadAll" with the box's timer ticking; the copy it offers is cancelled.
    void ReadAll() {
        // The modal wait box is answered by firing its TimerWaittingMessage once and closing with
        // mrNone. The save dialog that follows is answered with nullopt, which cancels the offered
        // copy. Both answers are queued before the click, because ReadAll asks for them during the
        // click.
        dialogs.AnswerModal(ui::mrNone, [](ui::Form& box) {
            static_cast<vex::TWaittingMessageBox&>(box).TimerWaittingMessage.Fire();
        });
        dialogs.AnswerSaveFile(std::nullopt);
        Page().ReadAll->click();
    }

    // A dump of the board as it is, kept as the backup.
    void KeepBackup() {
        ReadAll();
        // overwrite_existing lets a later KeepBackup replace an earlier backup instead of failing
        // on the existing file.
        std::filesystem::copy_file(DumpPath(), BackupPath(), std::filesystem::copy_options::overwrite_existing);
    }

    // "Compare" with the backup chosen in the open dialog.
    void CompareWithBackup() {
        // The answer to the open dialog is queued first; "Compare" asks for the backup inside its
        // click and compares it with the current dump at DumpPath.
        dialogs.AnswerOpenFile(BackupPath().string());
        Page().CompareAll->click();
    }

    // The board changed after the backup: the current dump, then "Compare".
    template <class Change>
    void CompareAfter(Change change) {
        KeepBackup();
        {
            // The board is locked only while the change runs and is unlocked at the end of this
            // block, before the second ReadAll reads the board.
            const auto lock = board.Lock();
            change();
        }
        ReadAll();
        CompareWithBackup();
        // The logs are cleared after the compare, so the messages a test checks come only from its
        // own later steps.
        ClearLogs();
    }

    // A double click on line `index`, as the user gives it.
    void DoubleClick(int index) {
        // The line is scrolled into view first, so its ItemRect lies inside the viewport and the
        // click at the rect's centre lands on that line.
        List().scrollToItem(List().item(index));
        ui::DoubleClickAt(*List().viewport(), List().ItemRect(index).center());
    }

    std::vector<std::string> Lines() { return List().Items(); }

    // The colour the list fills line `index` with.
    QColor LineColour(int index) {
        // The viewport is grabbed as an image, so the colour checked is the one that was painted,
        // not a property of the item.
        const QImage image = List().viewport()->grab().toImage();
        // The x position left + height + 3 treats the tick box as being as wide as the line is
        // high: a line at left 0 that is 20 pixels high is sampled at x 23.
        const QRect rect = List().ItemRect(index);
        // Between the tick box and the text.
        return image.pixelColor(rect.left() + rect.height() + 3, rect.center().y());
    }
};

// ---- The main window's "Compare" and the engine on real dumps.

TEST(CompareAllWindow, TwoDumpsOfAnUnchangedBoardShowNoDifference) {
    // Nothing changes between the two dumps, so the list holds only "No Difference Content", the
    // count is 0 and the page keeps the paths of both dumps.
    CompareAllBench f(kModel6695HF);
    f.CompareAfter([] {});
    EXPECT_TRUE(f.Window().Visible());
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"No Difference Content"});
    EXPECT_EQ(f.Window().NumCount->Text(), "0");
    EXPECT_EQ(f.Window().ScalerType->Text(), "6695HF");
    EXPECT_EQ(f.Page().BackupDumpPath, f.BackupPath().string());
    EXPECT_EQ(f.Page().CurrentDumpPath, f.DumpPath().string());
}

TEST(CompareAllWindow, ANewReadAllPutsTheShownCompareAway) {
    CompareAllBench f(kModel6695HF);
    f.CompareAfter([] {});
    // The box is unticked here so the test can see that the next ReadAll ticks it again, hides the
    // window and empties the list.
    f.Window().CheckBoxNotEqual->SetChecked(false);
    f.ReadAll();
    EXPECT_FALSE(f.Window().Visible());
    EXPECT_TRUE(f.Lines().empty());
    EXPECT_TRUE(f.Window().CheckBoxNotEqual->Checked());
}

TEST(CompareAllWindow, ChangesOnTheBoardGiveExactlyTheirLines) {
    CompareAllBench f(kModel6695HF);
    uint8_t plain = 0;
    uint8_t sub = 0;
    uint8_t banked = 0;
    f.CompareAfter([&] {
        // Each value is XORed with 0xFF, which flips every bit, so the current value differs from
        // the backup whatever it was: 0x3C becomes 0xC3.
        plain = f.board.scaler.Page(0)[0x10];
        f.board.scaler.Page(0)[0x10] = static_cast<uint8_t>(plain ^ 0xFF);
        // The second change is a sub register reached through port 0x24 at index 0x85. The third
        // is in bank 2 of port 0xC9 on page 7, at index 0x10.
        uint8_t& item = f.scalerBlocks.ports->Port(0x24)->SubRegisters()[0x85];
        sub = item;
        item = static_cast<uint8_t>(sub ^ 0xFF);
        uint8_t& bankedItem = f.scalerBlocks.ports->Port(0xC9, 7)->SubRegisters(7, 2)[0x10];
        banked = bankedItem;
        bankedItem = static_cast<uint8_t>(banked ^ 0xFF);
    });
    const auto hex = [](int value) { return vex::ByteToHexPair(static_cast<uint8_t>(value)); };
    // Each line gives the register's name, then the backup value, then the current value. Only
    // three values changed, so only these three lines are listed.
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{
                             "Glo_0x10      0x" + hex(plain) + "   0x" + hex(plain ^ 0xFF),
                             "Glo_0x25_05   0x" + hex(sub) + "   0x" + hex(sub ^ 0xFF),
                             "P7_CA_P2_10   0x" + hex(banked) + "   0x" + hex(banked ^ 0xFF),
                         }));
    // Every differing line comes ticked, and NumCount counts them.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.List().Checked(i)) << i;
    EXPECT_EQ(f.Window().NumCount->Text(), "3");
}

TEST(CompareAllWindow, WhatTheMainWindowsCompareRefuses) {
    CompareAllBench f(kModel6695HF);
    // No dump yet.
    f.Page().CompareAll->click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"You should ReadAll registers first"});
    // A dump that cannot be read: and why.
    MakeFifo(f.DumpPath());
    f.dialogs.ClearCalls();
    f.Page().CompareAll->click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"You should ReadAll registers first\nCannot read " +
                                                             f.DumpPath().string() + ": not a regular file"});
    // The FIFO is removed so that the golden dump can be written as a regular file at the same
    // path.
    std::filesystem::remove(f.DumpPath());

    // A backup that does not exist.
    WriteBytes(f.DumpPath(), Contents(Golden("SeventeenPages6695HF")));
    f.dialogs.ClearCalls();
    // The chosen path has no extension, and the message names missing.txt, so ".txt" is added to
    // the chosen name before the file is read.
    f.dialogs.AnswerOpenFile((f.systemFolder / "missing").string());
    f.Page().CompareAll->click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Open Back Up file fail\nCannot read " + (f.systemFolder / "missing.txt").string() +
                                       ": No such file or directory"});
    // The open dialog offers only text files.
    EXPECT_EQ(f.dialogs.Calls().front().file.filter, "Text files (*.txt)|*.TXT");

    // A backup of another model.
    f.dialogs.ClearCalls();
    // The current dump comes from a 6695HF and this backup from a 6670W, so the compare is refused
    // before the window is shown or filled.
    f.dialogs.AnswerOpenFile(Golden("EightPages6670W").string());
    f.Page().CompareAll->click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"You can't compare two different Scaler type"});
    EXPECT_FALSE(f.Window().Visible());
    EXPECT_EQ(f.List().ItemCount(), 0);
}

// ---- Painting.

TEST(CompareAllWindow, EqualLinesArePaleYellowAndDifferingLinesRed) {
    CompareAllBench f(kModel6695HF);
    // Only register 0x10 of page 0 changes. Clicking the focused CheckBoxNotEqual unticks it, and
    // the list then holds every line, equal ones included.
    f.CompareAfter([&] { f.board.scaler.Page(0)[0x10] ^= 0xFF; });
    f.Window().CheckBoxNotEqual->setFocus();
    ui::ClickAt(*f.Window().CheckBoxNotEqual, {5, 5});  // every line now
    ASSERT_FALSE(f.Window().CheckBoxNotEqual->Checked());
    const std::vector<std::string> lines = f.Lines();
    const uint8_t now = f.board.scaler.Page(0)[0x10];
    // The backup holds the old value, which is the current value XOR 0xFF, so the 0x10 line is
    // searched for with the old value first.
    const auto at = std::find(lines.begin(), lines.end(),
                              "Glo_0x10      0x" + vex::ByteToHexPair(static_cast<uint8_t>(now ^ 0xFF)) + "   0x" +
                                  vex::ByteToHexPair(now));
    ASSERT_NE(at, lines.end());
    const int differing = static_cast<int>(at - lines.begin());
    // Only 0x10 changed, so the line just above it is an equal one.
    const int equal = differing - 1;
    // No line is left selected, so the sampled pixel is the line's own fill. Show and the scroll
    // make sure both lines are painted in the viewport.
    f.List().SetItemIndex(-1);
    f.Window().Show();
    f.List().scrollToItem(f.List().item(differing));
    EXPECT_EQ(f.LineColour(equal), QColor(0xFF, 0xFF, 0xEB));
    EXPECT_EQ(f.LineColour(differing), QColor(0xFF, 0x00, 0x00));
    // The ticks follow the comparison too: the differing line is ticked and the equal one is not.
    EXPECT_TRUE(f.List().Checked(differing));
    EXPECT_FALSE(f.List().Checked(equal));
}

// ---- The write-back.

TEST(CompareWriteBack, APlainLineSetsTheRegisterAndShowsTheValueReadBack) {
    CompareAllBench f(kModel6695HF);
    // The backup is taken with the good value and the board then gets good XOR 0xFF, so the single
    // differing line has the good value in its backup column.
    const uint8_t good = f.board.scaler.Page(0)[0x10];
    f.CompareAfter([&] { f.board.scaler.Page(0)[0x10] = static_cast<uint8_t>(good ^ 0xFF); });
    ASSERT_EQ(f.Lines().size(), 1u);
    // The double click writes the backup value to the board, reads the register back and puts that
    // value in the current column. The line becomes equal, is unticked and is painted pale yellow.
    f.DoubleClick(0);
    EXPECT_EQ(f.board.scaler.Page(0)[0x10], good);
    const std::string pair = vex::ByteToHexPair(good);
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"Glo_0x10      0x" + pair + "   0x" + pair});
    EXPECT_FALSE(f.List().Checked(0));
    f.List().SetItemIndex(-1);
    f.Window().Show();
    EXPECT_EQ(f.LineColour(0), QColor(0xFF, 0xFF, 0xEB));
    // A second double click finds the values equal and writes nothing.
    const size_t writes = f.board.scaler.WriteLog().size();
    f.DoubleClick(0);
    // The write log does not grow on the second double click, and the line keeps its form.
    // "Glo_0x10" plus six spaces is 14 characters; "0x" and the pair bring it to 18; "   0x" and
    // the second pair bring it to 25.
    EXPECT_EQ(f.board.scaler.WriteLog().size(), writes);
    EXPECT_EQ(f.Lines().front().size(), 25u);
}

TEST(CompareWriteBack, APortItemWithStartValue80WritesItsSubRegister) {
    // On the 6670W, the sub register at index 0x85 of port 0x24 shows as the single line
    // Glo_0x25_05.
    CompareAllBench f(kModel6670W);
    uint8_t& item = f.scalerBlocks.ports->Port(0x24)->SubRegisters()[0x85];
    const uint8_t good = item;
    f.CompareAfter([&] { item = static_cast<uint8_t>(good ^ 0xFF); });
    ASSERT_EQ(f.Lines().size(), 1u);
    ASSERT_EQ(f.Lines()[0].substr(0, 11), "Glo_0x25_05");
    const size_t logged = f.board.scaler.WriteLog().size();
    f.DoubleClick(0);
    EXPECT_EQ(item, good);
    // Only the writes to 0x24 and 0x25 made after the mark are collected, so page register writes
    // and other traffic do not enter the comparison.
    std::vector<std::pair<uint8_t, uint8_t>> portWrites;
    const auto& log = f.board.scaler.WriteLog();
    for (size_t i = logged; i < log.size(); ++i) {
        if (log[i].reg == 0x24 || log[i].reg == 0x25) portWrites.push_back({log[i].reg, log[i].value});
    }
    // The expected order is: the index 0x85 written to 0x24, the good value written to 0x25, then
    // 0x85 written to 0x24 twice more.
    EXPECT_EQ(portWrites, (std::vector<std::pair<uint8_t, uint8_t>>{{0x24, 0x85}, {0x25, good}, {0x24, 0x85}, {0x24, 0x85}}));
    EXPECT_TRUE(vex::IsCompareLineEqual(f.Lines()[0]));
}

TEST(CompareWriteBack, ABankedLineLeavesPageBankAndIndexRegistersAsTheyWere) {
    CompareAllBench f(kModel6695HF);
    uint8_t& item = f.scalerBlocks.ports->Port(0xC9, 7)->SubRegisters(7, 2)[0x10];
    const uint8_t good = item;
    f.CompareAfter([&] { item = static_cast<uint8_t>(good ^ 0xFF); });
    ASSERT_EQ(f.Lines().size(), 1u);
    ASSERT_EQ(f.Lines()[0].substr(0, 11), "P7_CA_P2_10");

    // Another page selected, and bank and index registers that are not 0.
    f.app.link.RegWrite(0x9F, 7);
    f.app.link.RegWrite(0xC7, 0x41);
    f.app.link.RegWrite(0xC9, 0x33);
    f.app.link.RegWrite(0x9F, 3);
    // Under the board lock, the snapshot takes every page of the model, the selected page, and the
    // index of port 0xC9 for page 7 and for page 2. Equal snapshots before and after the write
    // show that all of them were put back.
    const auto snapshot = [&] {
        const auto lock = f.board.Lock();
        std::vector<std::array<uint8_t, 256>> pages;
        for (int p = 0; p < f.board.scaler.Model().pageCount; ++p) pages.push_back(f.board.scaler.Page(p));
        return std::make_tuple(pages, f.board.scaler.SelectedPage(), f.scalerBlocks.ports->Port(0xC9, 7)->Index(7),
                               f.scalerBlocks.ports->Port(0xC9, 2)->Index(2));
    };
    const auto before = snapshot();
    f.DoubleClick(0);
    EXPECT_EQ(item, good);
    EXPECT_TRUE(vex::IsCompareLineEqual(f.Lines()[0]));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(f.board.scaler.SelectedPage(), 3);
}

// The global banked port of an 8-page model is written with the last page
// selected, as the dump read it; the page register is put back afterwards.
TEST(CompareWriteBack, AGlobalBankedLineIsWrittenOnTheLastPage) {
    CompareAllBench f(kModel6670W);
    uint8_t& item = f.scalerBlocks.ports->Port(0xE6)->SubRegisters(0, 1)[0x03];
    const uint8_t good = item;
    f.CompareAfter([&] { item = static_cast<uint8_t>(good ^ 0xFF); });
    ASSERT_EQ(f.Lines().size(), 1u);
    ASSERT_EQ(f.Lines()[0].substr(0, 12), "GLO_E7_P1_03");
    // 0xA0 is set to 3 here, and SelectedPage is 3 again after the double click, so the page
    // register is put back after the write.
    f.app.link.RegWrite(0xA0, 3);
    const size_t logged = f.board.scaler.WriteLog().size();
    f.DoubleClick(0);
    EXPECT_EQ(item, good);
    EXPECT_TRUE(vex::IsCompareLineEqual(f.Lines()[0]));
    const auto& log = f.board.scaler.WriteLog();
    // The first write to 0xE7 after the mark is the data write. It must be made with page 7, the
    // last of the eight pages, selected.
    const auto data = std::find_if(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end(),
                                   [](const board::ScalerWrite& w) { return w.reg == 0xE7; });
    ASSERT_NE(data, log.end());
    EXPECT_EQ(data->selected, 7);
    EXPECT_EQ(data->value, good);
    EXPECT_EQ(f.board.scaler.SelectedPage(), 3);
}

// A transfer the link reports as failed after the model was found: the
// message names its register and the line keeps its value. The link fails
// as the page register is stored: after it no board on the printer port takes
// a write; over the bridge, whose replies are lost, the writes go out but
// nothing is read.
TEST(CompareWriteBack, ATransferThatFailsIsReportedAndTheLineKeepsItsValue) {
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    // Each case names a link kind, the fault struck on it and the two messages expected, one per
    // double click: the plain line's message first, then the banked line's.
    const struct {
        int link;
        MidRunFault fault;
        std::vector<std::string> messages;
    } cases[] = {
        {vex::kCommIic, MidRunFault::DebugSlaveGone,
         {"Register 0x10 could not be written; the line keeps its value.",
          "Register 0x9F could not be read, so it could not be put back afterwards; nothing was written."}},
        {vex::kCommUsb, MidRunFault::BridgeRepliesLost,
         {"Register 0x10 could not be read back after the write; the line keeps its value.",
          "Register 0x9F could not be read, so it could not be put back afterwards; nothing was written."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        CompareAllBench f(kModel6695HF);
        uint8_t& item = f.scalerBlocks.ports->Port(0xC9, 7)->SubRegisters(7, 2)[0x10];
        f.CompareAfter([&] {
            // Two registers change, the plain 0x10 on page 0 and the banked item, so the list has
            // two lines.
            f.board.scaler.Page(0)[0x10] ^= 0xFF;
            item ^= 0xFF;
        });
        ASSERT_EQ(f.Lines().size(), 2u);
        const std::vector<std::string> lines = f.Lines();
        // Both the configuration form's link choice and the link itself are set to the case's link
        // kind.
        f.app.fConfigForm->rgCom->SetItemIndex(c.link);
        vex::SetCommType(f.app.link, c.link);
        // The fault is set on register 0x9F and started on the board before either double click.
        const auto fault = LinkFailure::At(c.fault, 0x9F, 1).Start(f.board);
        f.DoubleClick(0);
        f.DoubleClick(1);
        EXPECT_EQ(f.dialogs.Messages(), c.messages);
        // Both lines stay as the compare made them, because neither write-back could confirm a
        // value.
        EXPECT_EQ(f.Lines(), lines);
    }
}

// A board that does not answer the model detection before a plain line's
// write: that is told, nothing is written, and neither the bench's model
// nor the line change (the fallback model would have refused the dumps as
// another model's).
TEST(CompareWriteBack, ABoardThatDoesNotAnswerIsToldAndChangesNeitherModelNorLine) {
    using testing_support::LinkFault;
    // Each link kind runs on a fresh bench, and the trace names the link so that a failure shows
    // which one it was.
    for (const int link : {vex::kCommUsb, vex::kCommIic}) {
        SCOPED_TRACE(testing_support::CommName(link));
        CompareAllBench f(kModel6670W);
        f.CompareAfter([&] { f.board.scaler.Page(0)[0x10] ^= 0xFF; });
        ASSERT_EQ(f.Lines().size(), 1u);
        const std::vector<std::string> lines = f.Lines();
        vex::ControlRegisterPage& bench = f.Page();
        ASSERT_EQ(f.app.link.ScalerType(), kModel6670W);
        // The slot is taken before the failure, to show that the failed detection leaves it as it
        // was.
        const int32_t slot = bench.ModelSlot;
        // The dumps' detections locked the model; unlocked, it is detected.
        bench.ScalarTypeLock->SetChecked(false);
        f.app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(f.app.link, link);
        testing_support::StrikeLinkFault(f.board, link, LinkFault::Silent);
        // The write log size is taken after the fault is struck, so any write made by the double
        // click would show as growth.
        const size_t writes = f.board.scaler.WriteLog().size();
        f.DoubleClick(0);
        EXPECT_EQ(f.dialogs.Messages(),
                  std::vector<std::string>{
                      "The board does not answer, so its scaler could not be identified; nothing was written."});
        EXPECT_EQ(f.Lines(), lines);
        EXPECT_EQ(f.app.link.ScalerType(), kModel6670W);
        EXPECT_EQ(bench.ComboBox1->ItemIndex(), kModel6670W);
        EXPECT_EQ(bench.ModelSlot, slot);
        EXPECT_EQ(f.board.scaler.WriteLog().size(), writes);
    }
}

TEST(CompareWriteBack, ASinglePageModelNeverWritesRegisterA0) {
    // The 6650K has one page. Three changes give three lines, and the third is the global banked
    // port's line GLO_E7_P1_03.
    CompareAllBench f(kModel6650K);
    uint8_t& banked = f.scalerBlocks.ports->Port(0xE6)->SubRegisters(0, 1)[0x03];
    uint8_t& sub = f.scalerBlocks.ports->Port(0x24)->SubRegisters()[0x82];
    f.CompareAfter([&] {
        f.board.scaler.Page(0)[0x10] ^= 0xFF;
        banked ^= 0xFF;
        sub ^= 0xFF;
    });
    ASSERT_EQ(f.Lines().size(), 3u);
    ASSERT_EQ(f.Lines()[2].substr(0, 12), "GLO_E7_P1_03");
    const size_t logged = f.board.scaler.WriteLog().size();
    // The lines are written back in order 0, 1, 2. A write-back replaces only its own line's text,
    // so the indices stay valid.
    for (int i = 0; i < 3; ++i) f.DoubleClick(i);
    for (const std::string& line : f.Lines()) EXPECT_TRUE(vex::IsCompareLineEqual(line)) << line;
    const auto& log = f.board.scaler.WriteLog();
    // No write after the mark goes to 0xA0, even though the lines include a banked one.
    for (size_t i = logged; i < log.size(); ++i) EXPECT_NE(log[i].reg, 0xA0);
}

TEST(CompareWriteBack, NothingIsWrittenWhenTheBoxIsClearedOrTheBoardIsAnotherModel) {
    CompareAllBench f(kModel6695HF);
    f.CompareAfter([&] { f.board.scaler.Page(0)[0x10] ^= 0xFF; });
    const size_t logged = f.board.scaler.WriteLog().size();
    // Clicking CheckBoxWrite unticks it, and while it is cleared a double click writes nothing at
    // all.
    f.Window().CheckBoxWrite->click();
    ASSERT_FALSE(f.Window().CheckBoxWrite->Checked());
    f.DoubleClick(0);
    EXPECT_EQ(f.board.scaler.WriteLog().size(), logged);

    // Dumps of a 6670W on a 6695HF board: refused after the detection.
    f.Window().CheckBoxWrite->click();
    // The backup is the 6670W fixture with one digit changed. at+8 is the first digit after
    // "_0x10:0x" and at+9 is the second; that digit becomes '1' if it was '0' and '0' otherwise.
    // So "0x3A" turns into "0x30", and exactly one line differs.
    std::string changed = Contents(Golden("EightPages6670W"));
    const size_t at = changed.find("_0x10:0x");
    ASSERT_NE(at, std::string::npos);
    changed[at + 9] = changed[at + 9] == '0' ? '1' : '0';
    WriteBytes(f.BackupPath(), changed);
    WriteBytes(f.DumpPath(), Contents(Golden("EightPages6670W")));
    // The two 6670W dumps are compared without refusal because they come from the same model,
    // although the board itself is a 6695HF.
    f.CompareWithBackup();
    ASSERT_EQ(f.Lines().size(), 1u);
    f.dialogs.ClearCalls();
    f.DoubleClick(0);
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    // The check only needs the single message to say that nothing was written; its other words are
    // not tested.
    EXPECT_NE(f.dialogs.Messages()[0].find("nothing was written"), std::string::npos);
    // No write after the mark, which was taken before the box was unticked, reaches register 0x10.
    for (size_t i = logged; i < f.board.scaler.WriteLog().size(); ++i) {
        EXPECT_NE(f.board.scaler.WriteLog()[i].reg, 0x10);
    }
}

// ---- "Save Result", the option boxes and the remembered paths.

TEST(CompareAllWindow, SaveResultWritesTheListByteForByte) {
    CompareAllBench f(kModel6695HF);
    f.CompareAfter([&] {
        // Two registers get fixed values, so two lines differ whatever the board held before.
        f.board.scaler.Page(0)[0x10] = 0x12;
        f.board.scaler.Page(0)[0x11] = 0x34;
    });
    const std::vector<std::string> lines = f.Lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::filesystem::path result = f.systemFolder / "result";
    // A file already at result.txt must be replaced. The dialog's answer, "result", has no
    // extension, so ".txt" is added.
    WriteBytes(f.systemFolder / "result.txt", "an older result");
    f.dialogs.AnswerSaveFile(result.string());
    f.Window().SaveFile->click();
    // The file holds a header line and then the list's lines, each ended with "\r\n", with nothing
    // after the last one.
    EXPECT_EQ(Contents(f.systemFolder / "result.txt"),
              "Registers   BackUp  Current\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n");
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Saved OK"});
    EXPECT_EQ(f.dialogs.Calls().front().file.filter, "Text files (*.txt)");

    f.dialogs.ClearCalls();
    const std::string nowhere = (f.systemFolder / "no-such-folder" / "result.txt").string();
    f.dialogs.AnswerSaveFile(nowhere);
    f.Window().SaveFile->click();
    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind starting at position 0 can match only at the start, so this checks the message's
    // prefix and leaves the system's reason text open.
    EXPECT_EQ(messages[0].rfind("Creat File Failed\nCannot write " + nowhere + ": ", 0), 0u) << messages[0];
}

TEST(CompareAllWindow, TheOptionBoxesRerunTheCompareOnTheKeptFiles) {
    CompareAllBench f(kModel6695HF);
    // Register 0x09 is left out while FilterCompCheck is ticked, so the changed value shows no
    // difference.
    f.CompareAfter([&] { f.board.scaler.Page(0)[0x09] ^= 0xFF; });  // 0x09 is filtered
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"No Difference Content"});
    // Unticking FilterCompCheck reruns the compare on the kept paths, and the 0x09 line appears.
    ui::ClickAt(*f.Window().FilterCompCheck, {5, 5});
    ASSERT_EQ(f.Lines().size(), 1u);
    EXPECT_EQ(f.Lines()[0].substr(0, 8), "Glo_0x09");

    // A kept file that has gone: a message and an empty list.
    std::filesystem::remove(f.BackupPath());
    ui::ClickAt(*f.Window().CheckBoxNotEqual, {5, 5});
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Open Back Up file fail\nCannot read " +
                                                             f.BackupPath().string() + ": No such file or directory"});
    EXPECT_EQ(f.List().ItemCount(), 0);

    // Showing the window ticks the three boxes again.
    f.Window().Hide();
    f.Window().Show();
    EXPECT_TRUE(f.Window().CheckBoxNotEqual->Checked());
    EXPECT_TRUE(f.Window().FilterCompCheck->Checked());
    EXPECT_TRUE(f.Window().CheckBoxWrite->Checked());
}

TEST(LoadCompareFiles, ChosenFilesAreRememberedInTheIniFileAndCompared) {
    CompareAllBench f(kModel6695HF);
    const std::filesystem::path backup = f.systemFolder / "a.txt";
    const std::filesystem::path current = f.systemFolder / "b.txt";
    WriteBytes(backup, Contents(Golden("SeventeenPages6695HF")));
    WriteBytes(current, Contents(Golden("SeventeenPages6695HF")));

    // Compare stays disabled until both a backup file and a current file have been chosen.
    f.Page().LoadCompareFile->click();
    ASSERT_TRUE(f.Loader().Visible());
    EXPECT_FALSE(f.Loader().Compare->Enabled());
    // The name "a" is given without an extension, and the edit then shows a.txt.
    f.dialogs.AnswerOpenFile((f.systemFolder / "a").string());  // ".txt" is added
    f.Loader().Loadbackupfile->click();
    f.dialogs.AnswerOpenFile(current.string());
    f.Loader().LoadCurrentfile->click();
    EXPECT_EQ(f.Loader().BackupFileEdit->Text(), backup.string());
    EXPECT_TRUE(f.Loader().Compare->Enabled());
    // Each chosen path is stored in the ini file under its own name, CompareBackupFilePath or
    // CompareCurrentFilePath, together with FileSavePath.
    const platform::IniFile ini(f.app.settings.IniFilePath);
    EXPECT_EQ(ini.ReadString("CompareBackupFilePath", "FileSavePath", ""), backup.string());
    EXPECT_EQ(ini.ReadString("CompareCurrentFilePath", "FileSavePath", ""), current.string());

    // A successful Compare hides the loader and shows the compare window with the result.
    f.Loader().Compare->click();
    EXPECT_TRUE(f.Window().Visible());
    EXPECT_FALSE(f.Loader().Visible());
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"No Difference Content"});

    // Shown again: the remembered paths; one that has gone is left out.
    f.Loader().Show();
    EXPECT_EQ(f.Loader().CurrentFileEdit->Text(), current.string());
    EXPECT_TRUE(f.Loader().Compare->Enabled());
    f.Loader().Hide();
    std::filesystem::remove(current);
    f.Loader().Show();
    EXPECT_EQ(f.Loader().BackupFileEdit->Text(), backup.string());
    EXPECT_EQ(f.Loader().CurrentFileEdit->Text(), "");
    EXPECT_FALSE(f.Loader().Compare->Enabled());

    // A chosen file that does not exist leaves the edit empty.
    f.dialogs.AnswerOpenFile((f.systemFolder / "gone.txt").string());
    f.Loader().LoadCurrentfile->click();
    EXPECT_EQ(f.Loader().CurrentFileEdit->Text(), "");
    EXPECT_FALSE(f.Loader().Compare->Enabled());
}

TEST(LoadCompareFiles, FilesThatCannotBeOpenedAreReported) {
    CompareAllBench f(kModel6695HF);
    const std::filesystem::path backup = f.systemFolder / "a.txt";
    WriteBytes(backup, Contents(Golden("SeventeenPages6695HF")));
    f.Page().LoadCompareFile->click();
    f.dialogs.AnswerOpenFile(backup.string());
    f.Loader().Loadbackupfile->click();
    f.dialogs.AnswerOpenFile(backup.string());
    f.Loader().LoadCurrentfile->click();
    // The backup is removed after both edits are filled, so only the Compare click finds it gone.
    // That message starts with "open BackUp", and the loader stays open.
    std::filesystem::remove(backup);
    f.Loader().Compare->click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"open BackUp file fail\nCannot read " + backup.string() +
                                                             ": No such file or directory"});
    EXPECT_TRUE(f.Loader().Visible());
}

// A FIFO or a sparse 1 GB file as a remembered or typed dump path is refused
// unread: the window neither waits on the FIFO nor reads the gigabyte.
TEST(LoadCompareFiles, AFifoOrAHugeFileIsRefusedUnread) {
    CompareAllBench f(kModel6695HF);
    // The FIFO and the 1 GB file are written into the ini file as the remembered paths. The 1 GB
    // file is 1 << 30 = 1073741824 bytes, sparse, and starts with the golden dump.
    const std::filesystem::path fifo = MakeFifo(f.systemFolder / "pipe.txt");
    const std::filesystem::path huge =
        MakeSparseFile(f.systemFolder / "huge.txt", std::uintmax_t{1} << 30, Contents(Golden("SeventeenPages6695HF")));
    platform::IniFile ini(f.app.settings.IniFilePath);
    ASSERT_TRUE(ini.WriteString("CompareBackupFilePath", "FileSavePath", fifo.string()));
    ASSERT_TRUE(ini.WriteString("CompareCurrentFilePath", "FileSavePath", huge.string()));

    // Opening the loader leaves both edits empty and Compare disabled.
    f.Page().LoadCompareFile->click();
    EXPECT_EQ(f.Loader().BackupFileEdit->Text(), "");
    EXPECT_EQ(f.Loader().CurrentFileEdit->Text(), "");
    EXPECT_FALSE(f.Loader().Compare->Enabled());

    // Typed over chosen files.
    const std::filesystem::path good = f.systemFolder / "good.txt";
    WriteBytes(good, Contents(Golden("SeventeenPages6695HF")));
    const std::string fifoRefused = "open BackUp file fail\nCannot read " + fifo.string() + ": not a regular file";
    const std::string hugeRefused =
        "Open Current file fail\nCannot read " + huge.string() + ": larger than " + std::to_string(vex::kMaxDumpFileBytes) + " bytes";
    // Each case types one bad path over a pair of good chosen files: first the FIFO as the backup,
    // then the huge file as the current dump. Each case gives its single message and leaves the
    // compare window hidden.
    for (const auto& [backup, current, message] :
         {std::tuple{fifo, good, fifoRefused}, std::tuple{good, huge, hugeRefused}}) {
        f.dialogs.ClearCalls();
        // Both files are chosen through the dialog first, so Compare is enabled before the text is
        // typed over.
        f.dialogs.AnswerOpenFile(good.string());
        f.Loader().Loadbackupfile->click();
        f.dialogs.AnswerOpenFile(good.string());
        f.Loader().LoadCurrentfile->click();
        f.Loader().BackupFileEdit->SetText(backup.string());
        f.Loader().CurrentFileEdit->SetText(current.string());
        f.Loader().Compare->click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{message});
        EXPECT_FALSE(f.Window().Visible());
    }
}

// ---- Help of the selected line.

TEST(CompareAllWindow, F1ShowsTheHelpOfTheSelectedLine) {
    // On the 6610A only register 0x31 of page 0 differs, and that single line is selected before
    // F1 is sent to the list.
    CompareAllBench f(kModel6610A);
    f.CompareAfter([&] { f.board.scaler.Page(0)[0x31] ^= 0xFF; });
    ASSERT_EQ(f.Lines().size(), 1u);
    f.List().SetItemIndex(0);

    // The help file path comes from Edit1 of the advanced settings window. A path with no file
    // behind it gives "Can not find the help file!".
    f.app.fAdvancedSettingForm->Edit1->SetText((f.systemFolder / "none.chm").string());
    ui::SendKey(f.List(), Qt::Key_F1);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Can not find the help file!"});

    // A plain text file, a file on which the reader ends and a cut file all give the same "not a
    // compiled help file" message.
    const std::filesystem::path notHelp = f.systemFolder / "notes.chm";
    WriteBytes(notHelp, "plain text");
    f.app.fAdvancedSettingForm->Edit1->SetText(notHelp.string());
    ui::SendKey(f.List(), Qt::Key_F1);
    EXPECT_EQ(f.dialogs.Messages().back(), "Cannot open the help file " + notHelp.string() + ": not a compiled help file");

    // One on which the help reader ends (a division by zero in chmlib).
    const std::filesystem::path damaged = f.systemFolder / "damaged.chm";
    WriteBytes(damaged, testing_support::HelpFixtureWithWindowSizeZero());
    f.app.fAdvancedSettingForm->Edit1->SetText(damaged.string());
    ui::SendKey(f.List(), Qt::Key_F1);
    EXPECT_EQ(f.dialogs.Messages().back(), "Cannot open the help file " + damaged.string() + ": not a compiled help file");
    EXPECT_FALSE(f.Main().registerHelp->IsHelpWindowOpen());

    // Its directory cut: chmlib would open it and find no page in it.
    const std::filesystem::path cut = f.systemFolder / "cut-at-2k.chm";
    WriteBytes(cut, Contents(BENCHDESK_HELP_FIXTURE).substr(0, 2048));
    f.app.fAdvancedSettingForm->Edit1->SetText(cut.string());
    ui::SendKey(f.List(), Qt::Key_F1);
    EXPECT_EQ(f.dialogs.Messages().back(), "Cannot open the help file " + cut.string() + ": not a compiled help file");

    // The reader killed as it opens the good file: named, and the file is
    // read again at the next F1.
    const std::filesystem::path killOnce = f.systemFolder / "kill-once";
    // The reader in the program folder is wrapped with a command that is given the marker path and
    // "kill -KILL $$". The marker itself is created just below, before the F1.
    const auto reader = testing_support::WrapHelpReaderIn(f.app.services.programFolder,
                                                          testing_support::OnceMarked(killOnce, "kill -KILL $$"));
    WriteBytes(killOnce, "");
    f.app.fAdvancedSettingForm->Edit1->SetText(BENCHDESK_HELP_FIXTURE);
    ui::SendKey(f.List(), Qt::Key_F1);
    // The message names the help file, the wrapped reader's path and the signal the reader ended
    // on.
    EXPECT_EQ(f.dialogs.Messages().back(), std::string("Cannot open the help file ") + BENCHDESK_HELP_FIXTURE +
                                               ": the help reader " + reader.string() + " ended (killed by SIGKILL)");
    EXPECT_FALSE(f.Main().registerHelp->IsHelpWindowOpen());

    // The next F1 opens the good file and shows the selected line's page. The message count stays
    // at 5, one for each failing F1 above.
    ui::SendKey(f.List(), Qt::Key_F1);
    EXPECT_EQ(f.Main().registerHelp->ShownPage(), "/reg-60031.htm");
    EXPECT_EQ(f.dialogs.Messages().size(), 5u);
}

}  // namespace
