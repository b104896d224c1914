// The "KSX 7310 ISP" window on the simulated board: its settings, file
// buttons and show, its run over the printer port and the bridge, the
// "Verify Checksum" read-back, Space and the writer run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "context/SettingNames.h"
#include "app/ConnectionWindow.h"
#include "board/FlashCheckCodes.h"
#include "board/McuIspEngine.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/WriterEntryKey.h"
#include "isp/WriterFileChooserWindow.h"
#include "link/LinkKind.h"
#include "ui/Colors.h"
#include "ui/Memo.h"
#include "platform/IniFile.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/VexFixture.h"
#include "tests/isp/Ksx7310Rig.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace ksx7310_window_test {

using namespace ksx7310_rig;

// ---- Settings, file buttons, show ----

TEST(Ksx7310IspWindow, FirstShowStoresTheFiveDefaultsAndCannotRun) {
    // IspRunReady is set beforehand so that finding it back at 0 after the show proves the show
    // clears it.
    Rig rig;
    rig.f.app.IspRunReady = 1;
    rig.w.Show();
    // Erase 0 is mass erase, and mass erase overrides whatever verify method would otherwise be
    // stored.
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Erase), 0u);
    // Stored as 1 when missing, then 0 when mass erase selects CRC.
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Verify), 0u);
    // The true size is stored as kilobytes minus one: the stored 29 is shown as "30" in
    // Page2CodeSize.
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310TrueSize), 29u);
    // Download 2 is the "Both" item of TargetBankSelect, the same index the next test falls back
    // to.
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Download), 2u);
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310ExtendTrueSize), 1u);
    // Under mass erase the verify group is forced to item 0 and disabled; only page erase leaves
    // it open to the user.
    EXPECT_EQ(rig.w.RadioGroup2->ItemIndex(), 0);
    EXPECT_FALSE(rig.w.RadioGroup2->isEnabled());
    EXPECT_EQ(rig.w.Page2CodeSize->Text(), "30");
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
    // No bank file has been loaded yet, so the run button stays off.
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
    EXPECT_EQ(rig.f.app.IspRunReady, 0);
}

// Download 9 and true size 40 lie past their items, so the show replaces them with the defaults 2
// and 29 and writes those back.
TEST(Ksx7310IspWindow, StoredValuesOutsideTheirItemsCountAsMissing) {
    Rig rig;
    rig.f.Seed(vex::setting::kKsx7310Download, 9);
    rig.f.Seed(vex::setting::kKsx7310TrueSize, 40);
    // Erase 1 is inside its range and is kept, which lets this test also check the verify group's
    // state under page erase.
    rig.f.Seed(vex::setting::kKsx7310Erase, 1);
    rig.w.Show();
    EXPECT_EQ(rig.w.TargetBankSelect->ItemIndex(), 2);
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Download), 2u);
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310TrueSize), 29u);
    // Page erase: the verify method follows it, and may be chosen.
    EXPECT_EQ(rig.w.RadioGroup2->ItemIndex(), 1);
    EXPECT_TRUE(rig.w.RadioGroup2->isEnabled());
}

// Download 3 is the writer item, so showing the window with it stored opens the writer file
// chooser as a modal dialog, answered here with OK.
TEST(Ksx7310IspWindow, AStoredWriterTypeOpensTheChooserDuringTheShow) {
    Rig rig;
    rig.f.Seed(vex::setting::kKsx7310Download, 3);
    bool shown = false;
    rig.f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form& form) {
        // The answer records which form was shown modally, so a different dialog appearing instead
        // fails the test.
        shown = &form == rig.f.app.Form_LD.get();
        EXPECT_EQ(rig.f.app.Form_LD->Label1->Caption(), "KSX7310_1To4");
    });
    rig.w.Show();
    EXPECT_TRUE(shown);
    EXPECT_EQ(rig.w.TargetBankSelect->ItemIndex(), 3);
    // The chooser was closed with no writer files picked, so the run stays disabled.
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
}

// Each case picks a bank-0 file of a given length with the button, then hides and shows the window
// to see whether the stored file survives. For example, 0 bytes is refused outright; 20000 bytes
// is under 32768, so the button takes it with a warning but the next show drops it; 40000 bytes is
// kept by both.
TEST(Ksx7310IspWindow, BankZeroLengthsDecideWhatTheButtonAndTheNextShowKeep) {
    struct Case {
        const char* name;
        size_t size;
        std::vector<std::string> messages;
        bool loadedAfterButton;
        bool loadedAfterShow;
    };
    const Case cases[] = {
        {"empty", 0, {"File Length = 0, please check it!"}, false, false},
        {"short: taken with a warning, dropped at the show", 20000, {"File Length < 32K, please check it!"},
         true, false},
        {"in range", 40000, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.w.Show();
        // This drains the messages produced by the show, so only the button's messages are
        // compared.
        rig.NewMessages();
        const Bytes data = Pattern(c.size, 1);

        const std::string path = rig.File("b0.bin", data, false);
        rig.Pick0(path);
        const auto messages = rig.NewMessages();
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(rig.w.BankLoaded(0), c.loadedAfterButton);
        EXPECT_EQ(rig.w.ComboBox1->Text(), c.loadedAfterButton ? path : "");
        EXPECT_EQ(rig.w.Edit1->Text(), c.loadedAfterButton ? std::to_string(c.size) : "");
        // Hide then Show repeats the show-time checks on the stored file, and a short file passes
        // the button but not these checks.
        rig.w.Hide();
        rig.w.Show();
        // The show re-checks silently: a dropped short file brings no second warning.
        EXPECT_TRUE(rig.NewMessages().empty());
        EXPECT_EQ(rig.w.BankLoaded(0), c.loadedAfterShow);
        EXPECT_EQ(rig.w.ComboBox1->Text(), c.loadedAfterShow ? path : "");
    }
}

// A bank-0 file that is a FIFO or 1 GB is refused unread: its length is not
// 0, so the length message adds the file and why; nothing is loaded.
TEST(Ksx7310IspWindow, ABankFileThatCannotBeReadSaysWhyBesideItsLengthMessage) {
    // Both the FIFO and the sparse 1 GB file fail the read guard before any content is read. The
    // size refusal quotes the 4194304-byte limit, which is 4 MB.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "1 GB file");
        Rig rig;
        rig.w.Show();
        rig.NewMessages();
        const std::filesystem::path file = rig.f.systemFolder.path() / (fifo ? "pipe.bin" : "huge.bin");
        if (fifo) {
            testing_support::MakeFifo(file);
        } else {
            testing_support::MakeSparseFile(file);
        }
        const testing_support::ReadMeter meter;
        rig.Pick0(file.string());
        EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
        EXPECT_EQ(rig.NewMessages(), Lines{"File Length = 0, please check it!\nCannot read " + file.string() +
                                           (fifo ? ": not a regular file" : ": larger than 4194304 bytes")});
        EXPECT_FALSE(rig.w.BankLoaded(0));
        EXPECT_EQ(rig.w.ComboBox1->Text(), "");
    }
}

TEST(Ksx7310IspWindow, AHexFileWithDataPastTheBankIsNotLoaded) {
    Rig rig;
    rig.w.Show();
    // The same data again under the next upper address.
    std::string text = testing_support::IntelHexOf(Pattern(40000, 1));
    // The inserted type-04 record moves the base address to 0x10000, and the data record after it
    // puts 16 zero bytes there, one past the 65536-byte bank. rfind places both records before the
    // end-of-file record so the parser reaches them.
    text.insert(text.rfind(":00000001FF"), ":020000040001F9\r\n:10000000" + std::string(32, '0') + "F0\r\n");
    const std::string path = (rig.f.systemFolder.path() / "big.hex").string();
    testing_support::WriteBytes(path, text);
    rig.NewMessages();
    rig.Pick0(path);
    EXPECT_FALSE(rig.NewMessages().empty());
    EXPECT_FALSE(rig.w.BankLoaded(0));
    EXPECT_EQ(rig.w.ComboBox1->Text(), "");
    // A refused load leaves the run button disabled.
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
}

// With auto search on, picking Mon_Series_V2.hex also looks for Mon_Extend_V2.hex in the same
// folder.
TEST(Ksx7310IspWindow, AutoSearchFindsTheExtendFileOrLeavesTheIniAlone) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        Rig rig;
        rig.w.Show();
        rig.Advanced().CheckBoxAutoSearch->SetChecked(true);
        // An empty string stands for "no extend file" in the absent case; only the main file is
        // written to the folder then.
        const std::string extend = present ? rig.File("Mon_Extend_V2.hex", Pattern(5000, 2), true) : "";
        const std::string main = rig.File("Mon_Series_V2.hex", Pattern(40000, 1), true);
        rig.NewMessages();
        rig.Pick0(main);
        platform::IniFile ini(rig.f.app.settings.IniFilePath);
        if (present) {
            EXPECT_TRUE(rig.NewMessages().empty());
            EXPECT_EQ(rig.w.ComboBox2->Text(), extend);
            EXPECT_EQ(rig.w.Edit2->Text(), "5000");
            EXPECT_TRUE(rig.w.bbTCON->isEnabled());
            // Both paths reach the ini only when the pair loads; in the absent case bank 0 is not
            // stored either, so the "?" default comes back.
            EXPECT_EQ(ini.ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(0), "?"), main);
            EXPECT_EQ(ini.ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(1), "?"), extend);
        } else {
            EXPECT_EQ(rig.NewMessages(), Lines{"Please select the Extend file!!"});
            EXPECT_FALSE(rig.w.bbTCON->isEnabled());
            EXPECT_EQ(ini.ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(0), "?"), "?");
        }
    }
}

// Page erase with a stored true size of 15 (16 KB) and a 20480-byte (20 KB) extend file: the show
// raises the stored value to 19, shown as "20", and still loads the bank.
TEST(Ksx7310IspWindow, AnExtendFileLargerThanItsTrueSizeRaisesIt) {
    Rig rig;
    rig.f.Seed(vex::setting::kKsx7310Erase, 1);
    rig.f.Seed(vex::setting::kKsx7310TrueSize, 15);
    rig.f.Seed(vex::setting::kKsx7310ExtendTrueSize, 1);
    const std::string extend = rig.File("ext.bin", Pattern(20480, 4), false);
    platform::IniFile ini(rig.f.app.settings.IniFilePath);
    // The extend path is written to the ini before the show, because the show is what loads stored
    // bank files.
    ini.WriteString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(1), extend);
    rig.w.Show();
    EXPECT_EQ(rig.NewMessages(), Lines{"Error,Bank 1 true size must be larger than file size."});
    EXPECT_EQ(rig.w.Page2CodeSize->Text(), "20");
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310TrueSize), 19u);
    EXPECT_TRUE(rig.w.BankLoaded(1));
}

// Picking a new bank-0 file drops the loaded extend file, so "Both" cannot run until the extend
// bank is picked again.
TEST(Ksx7310IspWindow, ABankZeroFileDropsTheExtendFileAndBankOneModeDropsBankZero) {
    Rig rig;
    rig.w.Show();
    rig.LoadBoth();
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    rig.Pick0(rig.File("other.hex", Pattern(40000, 9), true));
    EXPECT_EQ(rig.w.ComboBox2->Text(), "");
    EXPECT_FALSE(rig.w.BankLoaded(1));
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());

    // Index 1 targets bank 1 alone: Button1 is disabled, and loading bank 1 clears bank 0. Its ini
    // entry is set to an empty string rather than removed, so the "?" default does not come back.
    rig.w.TargetBankSelect->SetItemIndex(1);
    EXPECT_FALSE(rig.w.Button1->isEnabled());
    rig.Pick1(rig.File("ext.hex", Pattern(3000, 9), true));
    EXPECT_EQ(rig.w.ComboBox1->Text(), "");
    EXPECT_FALSE(rig.w.BankLoaded(0));
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    platform::IniFile ini(rig.f.app.settings.IniFilePath);
    EXPECT_EQ(ini.ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(0), "?"), "");
}

// ---- The run ----

TEST(Ksx7310IspWindow, BothBanksByCrcWithMassEraseOverPortAndBridge) {
    // The same run goes over the printer port (kCommIic) and the bridge (kCommUsb), and the log
    // must match line for line on both links.
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        SCOPED_TRACE(link);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(link);
        rig.w.Show();
        rig.LoadBoth();
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        // The whole flash of each bank is compared against the image built from the loaded file at
        // the bank's size: 65536 for bank 0, and 32768 for the extend bank under mass erase.
        EXPECT_EQ(rig.Flash(0, 65536), Expected(rig.bank0, 65536));
        EXPECT_EQ(rig.Flash(1, 32768), Expected(rig.bank1, 32768));
        EXPECT_FALSE(rig.chip().InIspMode());
        // The CRC values 0x4C and 0x24 are fixed by the images LoadBoth loads. The list counts the
        // blank lines after the file time too, so any change in the trailing lines also fails.
        const Lines expected = {"Mass Erase MCU OK.",
                                "Program BANK 0  100 %",
                                "Calculate CRC Bank0 0x4C",
                                "Read CRC Bank0 0x4C",
                                "Bank0 CRC OK.",
                                "Program BANK 1 100 %",
                                "Calculate CRC Bank1 0x24",
                                "Read CRC Bank1 0x24",
                                "Bank1 CRC OK.",
                                "",
                                "File Time is " + rig.w.LabelTime->Caption(),
                                "",
                                "",
                                ""};
        EXPECT_EQ(rig.Log(), expected);
        EXPECT_EQ(rig.w.Memo1->Lines(), expected) << "the window's memo shows the run's log";
        EXPECT_FALSE(rig.w.LabelTime->Caption().empty());
    }
}

// Page erase selects the checksum verify, seen as item 1 of RadioGroup2.
TEST(Ksx7310IspWindow, ChecksumWithPageEraseProgramsAndPasses) {
    Rig rig;
    rig.f.Seed(vex::setting::kKsx7310Erase, 1);
    rig.w.Show();
    rig.LoadBoth();
    // This sets the simulated chip to sum the extend bank over the same true size the window sums,
    // so the read sum can match the shown one.
    rig.ExtendSumOverTrueSize();
    ASSERT_EQ(rig.w.RadioGroup2->ItemIndex(), 1);
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
    EXPECT_EQ(rig.Flash(0, 65536), Expected(rig.bank0, 65536));
    EXPECT_EQ(rig.Flash(1, 5120), Expected(rig.bank1, 5120));
    // The read lines name the banks Bank1 and Bank2 while the verdicts name them Bank0 and Bank1.
    // Each read value must equal the sum the window shows for that bank.
    const Lines expected = {"Page Erase MCU OK.",
                            "Program BANK 0  100 %",
                            "Read Checksum Bank1 0x" + rig.w.Code_1_CheckSum->Text(),
                            "Bank0 CheckSum OK.",
                            "Program BANK 1 100 %",
                            "Read Checksum Bank2 0x" + rig.w.Code_2_CheckSum->Text(),
                            "Bank1 CheckSum OK.",
                            "",
                            "File Time is " + rig.w.LabelTime->Caption(),
                            "", "", "", "", ""};
    EXPECT_EQ(rig.Log(), expected);
}

// The 16-bit byte sum of the bytes as four upper-case hex digits.
std::string Hex4Sum(const Bytes& bytes) {
    // UpperHex pads to four upper-case digits, the form the window uses for its sums.
    return testing_support::UpperHex(board::FlashByteSum(bytes.data(), bytes.size()), 4);
}

// One changed byte in either bank (0x1234 in bank 0, or offset 100 in bank 1) must turn the
// verdict to NG and both the run log and Memo1's text red.
TEST(Ksx7310IspWindow, NeverPassesOnAFlashThatDiffersFromTheFile) {
    for (const int bank : {0, 1}) {
        SCOPED_TRACE(bank);
        Rig rig;
        rig.w.Show();
        rig.LoadBoth();
        rig.chip().SetCorruptByte(bank == 0 ? board::CorruptByte{0, 0x1234, 0x10} : board::CorruptByte{1, 100, 0x01});
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
        EXPECT_EQ(rig.w.Memo1->palette().color(QPalette::Text), ui::ToQColor(ui::color::Red));
    }
}

// The engineer rebuilds the firmware and runs again: each bank file is read
// at the run, before the erase, and programmed as it then is.
TEST(Ksx7310IspWindow, ARunProgramsTheBankFilesAsTheyAreAtTheRun) {
    // The files are rewritten with new contents and sizes after loading, and for both windows the
    // run must program the new contents and update the size edits to "50000" and "6000".
    for (const bool v6 : {false, true}) {
        SCOPED_TRACE(v6 ? "v6.0" : "standard");
        Rig rig(v6);
        rig.w.Show();
        rig.LoadBoth();
        const Bytes bank0 = Pattern(50000, 9);
        const Bytes bank1 = Pattern(6000, 12);
        // Rewriting under the same names keeps the loaded paths valid, so only the contents differ
        // from what was loaded.
        rig.File("Mon_Series_V2.hex", bank0, true);
        rig.File("Mon_Extend_V2.hex", bank1, true);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        EXPECT_EQ(rig.Flash(0, 65536), Expected(bank0, 65536));
        EXPECT_EQ(rig.Flash(1, 32768), Expected(bank1, 32768));
        EXPECT_EQ(rig.w.Edit1->Text(), "50000");
        EXPECT_EQ(rig.w.Edit2->Text(), "6000");
        // The sums the window shows are the new files' (the extend bank's
        // over 32 KB with mass erase).
        EXPECT_EQ(rig.w.Code_1_CheckSum->Text(), Hex4Sum(Expected(bank0, 65536)));
        // Only the standard window's extend-bank sum is compared here.
        if (!v6) {
            EXPECT_EQ(rig.w.Code_2_CheckSum->Text(), Hex4Sum(Expected(bank1, 32768)));
        }
        // Each CRC the PC shows is the one the chip computed over the new file.
        const Lines log = rig.Log();
        const std::string calculated = v6 ? "Calculate CRC   0x" : "Calculate CRC Bank0 0x";
        const auto pc =
            std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(calculated, 0) == 0; });
        ASSERT_NE(pc, log.end());
        ASSERT_NE(pc + 1, log.end());
        // The last two characters are the CRC's two hex digits, so this compares the PC's computed
        // CRC with the one read back from the chip.
        EXPECT_EQ(pc->substr(pc->size() - 2), (pc + 1)->substr((pc + 1)->size() - 2));
    }
}

// A bank file deleted or broken after it was loaded ends the run before the
// chip is touched, naming the file; the bank stays loaded, and the run
// after the file is mended programs it.
TEST(Ksx7310IspWindow, ABankFileGoneOrBrokenSinceLoadingEndsTheRunBeforeAnyTraffic) {
    // Deleted removes the file, Broken replaces it with bad hex text, and TooLong rewrites the
    // extend file at 33000 bytes, over its 32 KB limit.
    enum class Fault { Deleted, Broken, TooLong };
    struct Case {
        const char* name;
        const char* file;
        Fault fault;
        std::string message;  // before the path
        bool v6PageErase = false;  // whose bank-0 load also writes to the chip
    };
    const Case cases[] = {
        {"bank 0 deleted", "Mon_Series_V2.hex", Fault::Deleted, "Can not open file\nCannot read "},
        {"bank 0 broken", "Mon_Series_V2.hex", Fault::Broken, "HEX file error in line 2 of "},
        {"extend bank deleted", "Mon_Extend_V2.hex", Fault::Deleted, "Can not open file\nCannot read "},
        {"extend bank broken", "Mon_Extend_V2.hex", Fault::Broken, "HEX file error in line 2 of "},
        {"extend bank over 32 KB", "Mon_Extend_V2.hex", Fault::TooLong, "File Length > 32K, please check it!\n"},
        {"v6.0, Page Erase, extend bank broken", "Mon_Extend_V2.hex", Fault::Broken, "HEX file error in line 2 of ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.v6PageErase);
        rig.w.Show();
        if (c.v6PageErase) rig.w.EraseTypeSelect->SetItemIndex(1);
        rig.LoadBoth();
        const std::string path = (rig.f.systemFolder.path() / c.file).string();
        switch (c.fault) {
            case Fault::Deleted: std::filesystem::remove(path); break;
            case Fault::Broken:
                testing_support::WriteBytes(path, ":0100000055AA\r\n:0400000001020304F1\r\n:00000001FF\r\n");
                break;
            case Fault::TooLong: rig.File(c.file, Pattern(33000, 5), true); break;
        }
        // 0x5A marks the first 16 flash bytes, so any erase or program that started would change
        // them.
        rig.chip().Flash().Fill(0, Bytes(16, 0x5A));
        // Clearing the bus log lets the empty-log check prove that the click caused no
        // transaction.
        rig.f.board.pcBus.ClearLog();
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        // The newest dialog message must start with the case's text followed by the full path,
        // which names the faulty file.
        const std::string shown = rig.f.dialogs.Messages().back();
        EXPECT_EQ(shown.rfind(c.message + path, 0), 0u) << shown;
        EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
        EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
        EXPECT_FALSE(rig.chip().InIspMode());
        // The v6.0 page-erase case stops after the checks; the other cases go on to show that the
        // bank stayed loaded.
        if (c.v6PageErase) continue;

        // Restoring the original contents under the same name and running again must pass, without
        // picking the file anew.
        rig.File(c.file, c.file == std::string("Mon_Series_V2.hex") ? rig.bank0 : rig.bank1, true);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
    }
}

// In each case the bank the target needs is left unloaded, so the hint names it: counted from 0 in
// the standard window and from 1 in v6.0 ("Buffer 2" for the second bank).
TEST(Ksx7310IspWindow, ABankTheRunTakesButNobodyLoadedStopsItBeforeAnyTraffic) {
    struct Case {
        const char* name;
        bool v6;
        int target;
        bool bank0Loaded;
        const char* message;
    };
    const Case cases[] = {
        {"Bank 0", false, vex::TSflash::kBank0, false, "Please load code in Buffer 0"},
        {"Bank 1", false, vex::TSflash::kBank1, false, "Please load code in Buffer 1"},
        // Bank 0 is not programmed first either.
        {"Both, bank 0 loaded", false, vex::TSflash::kBoth, true, "Please load code in Buffer 1"},
        {"v6.0, Both, main bank loaded", true, vex::TSflash::kBoth, true, "Please load code in Buffer 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.v6);
        rig.w.Show();
        rig.w.TargetBankSelect->SetItemIndex(c.target);
        if (c.bank0Loaded) rig.Pick0(rig.File("Mon_Series_V2.hex", Pattern(40000, 3), true));
        rig.chip().Flash().Fill(0, Bytes(16, 0x5A));
        rig.f.board.pcBus.ClearLog();
        rig.ExpectHint(c.message);
        rig.w.bbTCONClick();
        // The caption stays empty: a missing bank is not an NG verdict.
        EXPECT_EQ(rig.w.PassNg->Caption(), "");
        EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
        EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
        EXPECT_FALSE(rig.chip().InIspMode());
    }
}

TEST(Ksx7310IspWindow, TwoFailedLinkChecksStopBeforeTheErase) {
    Rig rig;
    rig.w.Show();
    rig.LoadBoth();
    rig.chip().Flash().Fill(0, Bytes(16, 0x5A));
    // With the ISP slave absent, every link check fails. Restoring it right after the click keeps
    // later fixture steps working.
    rig.f.board.SetIspAbsent(true);
    rig.ExpectHint("MCU link error");
    rig.w.bbTCONClick();
    // The first 16 bytes are still 0x5A, which shows the erase never ran.
    rig.f.board.SetIspAbsent(false);
    EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
}

// ---- "Verify Checksum" ----

TEST(Ksx7310IspWindow, VerifyChecksumComparesTheShownTextWhereTheRunComparesNumbers) {
    // Verify Checksum (BitBtn1) compares the chip's read sum with the text in Code_1_CheckSum,
    // while the run compares the sums as numbers.
    Rig rig;
    rig.f.Seed(vex::setting::kKsx7310Erase, 1);
    rig.w.Show();
    rig.LoadBoth();
    rig.ExtendSumOverTrueSize();
    rig.w.bbTCONClick();
    ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");
    const std::string sum0 = rig.w.Code_1_CheckSum->Text();

    // This is run right after a passing run, so the read-back must agree with the sums that run
    // showed.
    rig.w.BitBtn1Click();
    EXPECT_EQ(rig.Log()[0], "Read 64K CheckSum = 0x" + sum0);
    EXPECT_EQ(rig.Log()[1], "Verify CheckSum OK");
    EXPECT_EQ(rig.Log()[3], "Verify CheckSum OK");
    EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Blue);

    // The same value in lower case: the run passes, the read-back does not.
    std::string lower = sum0;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A sum made of decimal digits only would read the same in lower case and prove nothing.
    ASSERT_NE(lower, sum0) << "the sum needs a letter digit";
    // Only the shown text changes; the chip's flash and the file are untouched.
    rig.w.Code_1_CheckSum->SetText(lower);
    rig.w.BitBtn1Click();
    EXPECT_EQ(rig.Log()[1], "Verify CheckSum Fail");
    EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
    // The run still passes with the lower-case text, since it compares numbers, not text.
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
}

// ---- Space and re-entry ----

TEST(Ksx7310IspWindow, SpaceIsAlwaysSwallowedAndRunsOnlyWithTheHotKeyOption) {
    // Space sent to ComboBox1 must never change its text. With UseHotKey on it also starts a run,
    // whose PASS shows in the caption.
    for (const bool hotKey : {false, true}) {
        SCOPED_TRACE(hotKey);
        Rig rig;
        rig.w.Show();
        rig.LoadBoth();
        rig.Advanced().UseHotKey->SetChecked(hotKey);
        rig.w.ComboBox1->SetText("x");
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, " ");
            // Both the press and the release go to the focused combo, not to the window itself.
            QApplication::sendEvent(rig.w.ComboBox1, &space);
        }
        EXPECT_EQ(rig.w.ComboBox1->Text(), "x");
        EXPECT_EQ(rig.w.PassNg->Caption(), hotKey ? "PASS" : "");
    }
}

TEST(Ksx7310IspWindow, StartsDuringARunAreIgnoredAndTheHotKeyRunsWithTheButtonOff) {
    Rig rig;
    rig.w.Show();
    rig.Advanced().UseHotKey->SetChecked(true);
    // ISP type 0 with target bank 0 and nothing loaded keeps bbTCON disabled, so only the hot key
    // can start this run.
    rig.f.app.fConfigForm->rgISP->SetItemIndex(0);
    rig.w.TargetBankSelect->SetItemIndex(0);
    ASSERT_FALSE(rig.w.bbTCON->isEnabled());
    // The hot key runs the window anyway, which stops at the missing bank-0
    // file before anything is sent. Every start asked for meanwhile is
    // ignored (a second run would ask for its own answer, a read-back would
    // talk to the chip), the connection window's "ISP" too.
    rig.f.board.pcBus.ClearLog();
    // The other starts are issued from inside the modal answer, while the first run is still
    // waiting on its hint. Each must return without sending anything.
    rig.f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) {
        EXPECT_EQ(rig.f.app.HintMessage, "Please load code in Buffer 0");
        rig.w.bbTCONClick();
        rig.w.BitBtn1Click();
        rig.f.app.fConfigForm->ButtonIspClick();
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&rig.w, &space);
    });
    // OnHotKey plays the hot key reaching the connection window.
    rig.f.app.fConfigForm->OnHotKey();
    EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
    EXPECT_FALSE(rig.chip().InIspMode());
}

// ---- The 1-to-4 writer run ----

struct WriterRig : Rig {
    // Builds a window ready for the writer run: both banks loaded, the two writer files picked in
    // Form_LD and confirmed with OK, and the target set to the writer item 3.
    WriterRig() {
        w.Show();
        LoadBoth();
        vex::TForm_LD& ld = *f.app.Form_LD;
        writer0 = Pattern(3000, 21);
        writer1 = Pattern(2000, 22);
        f.dialogs.AnswerOpenFile(File("w.h00", writer0, true));
        ld.Button1Click();
        f.dialogs.AnswerOpenFile(File("w.h01", writer1, true));
        ld.Button2Click();
        f.dialogs.AnswerModal(ui::mrOk);
        // The target is chosen after the chooser has its files, so the run button can come on.
        w.TargetBankSelect->SetItemIndex(3);
        // The chip takes the default entry key.
        chip().SetWriterKey(static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
                            static_cast<uint8_t>(vex::kDefaultWriterEntryKey & 0xFF));
    }
    Bytes writer0, writer1;
};

// The CRC lines equal the bank run's 0x4C and 0x24 because the same bank files are loaded. The
// first 3000 and 2000 bytes of the two writer banks must equal the writer files.
TEST(Ksx7310IspWindow, WriterRunProgramsBothWriterBanks) {
    WriterRig rig;
    ASSERT_TRUE(rig.w.bbTCON->isEnabled());
    rig.w.bbTCONClick();
    const Bytes a = rig.chip().WriterBank(0);
    const Bytes b = rig.chip().WriterBank(1);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 3000), rig.writer0);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 2000), rig.writer1);
    EXPECT_FALSE(rig.chip().InWriterMode());
    // No verdict and no file time: the writer run ends after the finish.
    const Lines expected = {"Into 583 ISP Mode",
                            "Erase 583 ",
                            "Calculate CRC Bank0 0x4C",
                            "Calculate CRC Bank1 0x24",
                            "Bank 0 Program 100",
                            "Bank 0 : 1 to 4  OK.",
                            "Bank 1 Program 100",
                            "Bank 1 : 1 to 4  OK.",
                            "", "", "", "", "", ""};
    // There are six blank lines and no PASS, since the writer run never sets a verdict.
    EXPECT_EQ(rig.Log(), expected);
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
}

// A gone file is found when the files are read, before any bus traffic. SDA held low and a wrong
// key do reach the bus, but stop at link errors 1 and 2 before writer bank 0 is written.
TEST(Ksx7310IspWindow, WriterRunStopsBeforeTheBusWhenSomethingIsMissing) {
    // A file gone: named in its message, nothing on the bus; a line or key
    // fault: its link error before anything is written.
    struct Case {
        const char* name;
        const char* goneFile;
        std::function<void(WriterRig&)> fault;
        const char* hint;
    };
    // A case without a gone file always carries a fault function; the loop calls it unchecked.
    const Case cases[] = {
        {"writer file gone", "w.h01", nullptr, nullptr},
        {"bank 0 gone", "Mon_Series_V2.hex", nullptr, nullptr},
        {"SDA held low", nullptr, [](WriterRig& r) { r.f.board.printerPort.SetSdaHeldLow(true); }, "MCU link error 1"},
        {"wrong key", nullptr, [](WriterRig& r) { r.chip().SetWriterKey(0x12, 0x34); }, "MCU link error 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterRig rig;
        // Removing the file after WriterRig has loaded it means only the run's own reading of the
        // file finds it gone.
        const std::string gone = c.goneFile ? (rig.f.systemFolder.path() / c.goneFile).string() : "";
        if (c.goneFile) std::filesystem::remove(gone);
        else c.fault(rig);
        rig.f.board.pcBus.ClearLog();
        if (c.hint) rig.ExpectHint(c.hint);
        rig.w.bbTCONClick();
        if (c.goneFile) {
            EXPECT_EQ(rig.f.dialogs.Messages().back(), "Can not open file\nCannot read " + gone + ": No such file or directory");
            EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
        }
        // Writer bank 0 still all 0xFF shows that nothing was programmed into it.
        EXPECT_EQ(rig.chip().WriterBank(0), Bytes(rig.chip().WriterBank(0).size(), 0xFF));
        EXPECT_FALSE(rig.chip().InWriterMode());
    }
}

// 0x4001 bytes is one past 16 KB (0x4000 = 16384), the smallest writer file the limit refuses.
TEST(Ksx7310IspWindow, AWriterFileOver16KIsRefusedBeforeTheWriterIsErased) {
    WriterRig rig;
    // Only the second writer file is oversized; the message must still name it by path.
    const std::string big = rig.File("w.h01", Pattern(0x4001, 22), true);
    rig.f.board.pcBus.ClearLog();
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.f.dialogs.Messages().back(), "Writer file length > 16K, please check it!\n" + big);
    EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
    EXPECT_FALSE(rig.chip().InWriterMode());
}

// ---- Refresh ----

TEST(Ksx7310IspWindow, RefreshTakesTheNewestHexFileOfTheFolder) {
    // With no bank-0 file there is no folder to search, so Refresh asks for a manual pick.
    Rig rig;
    rig.w.Show();
    rig.w.TargetBankSelect->SetItemIndex(0);
    // Button3 is the Refresh button.
    rig.w.Button3Click();
    EXPECT_EQ(rig.f.dialogs.Messages().back(), "can't refresh, please select series hex file manually!!");

    const std::string older = rig.File("Old_Series.hex", Pattern(40000, 1), true);
    const Bytes data = Pattern(50000, 2);
    const std::string newer = rig.File("New_Series.hex", data, true);
    // Ageing Old_Series.hex by 48 hours makes New_Series.hex the newer file, even though both were
    // just written.
    std::filesystem::last_write_time(older, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    rig.Pick0(older);
    ASSERT_EQ(rig.w.ComboBox1->Text(), older);
    rig.w.Button3Click();
    EXPECT_EQ(rig.w.ComboBox1->Text(), newer);
    EXPECT_EQ(rig.w.Edit1->Text(), "50000");
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    // Refresh stores the new path in the ini, just as a button pick does.
    EXPECT_EQ(rig.f.app.settings.Ini().ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(0), "?"), newer);
}

}  // namespace ksx7310_window_test
