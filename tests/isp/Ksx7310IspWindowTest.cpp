// The "KSX 7310 ISP" window on the simulated board: its settings, file
// buttons and show, its run over the printer port and the bridge, the
// "Verify Checksum" read-back, Space and the writer run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "app/ConnectionWindow.h"
#include "board/McuIspEngine.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7310Unit.h"
#include "isp/WriterEntryKey.h"
#include "isp/WriterFileChooserWindow.h"
#include "platform/IniFile.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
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
    Rig rig;
    rig.f.app.IspRunReady = 1;
    rig.w.Show();
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kEraseSetting), 0u);
    // Stored as 1 when missing, then 0 when mass erase selects CRC.
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kVerifySetting), 0u);
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kTrueSizeSetting), 29u);
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kDownloadSetting), 2u);
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kExtendSetting), 1u);
    EXPECT_EQ(rig.w.RadioGroup2->ItemIndex(), 0);
    EXPECT_FALSE(rig.w.RadioGroup2->isEnabled());
    EXPECT_EQ(rig.w.Page2CodeSize->Text(), "30");
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
    EXPECT_EQ(rig.f.app.IspRunReady, 0);
}

TEST(Ksx7310IspWindow, StoredValuesOutsideTheirItemsCountAsMissing) {
    Rig rig;
    rig.f.Seed(vex::TSflash::kDownloadSetting, 9);
    rig.f.Seed(vex::TSflash::kTrueSizeSetting, 40);
    rig.f.Seed(vex::TSflash::kEraseSetting, 1);
    rig.w.Show();
    EXPECT_EQ(rig.w.TargetBankSelect->ItemIndex(), 2);
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kDownloadSetting), 2u);
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kTrueSizeSetting), 29u);
    // Page erase: the verify method follows it, and may be chosen.
    EXPECT_EQ(rig.w.RadioGroup2->ItemIndex(), 1);
    EXPECT_TRUE(rig.w.RadioGroup2->isEnabled());
}

TEST(Ksx7310IspWindow, AStoredWriterTypeOpensTheChooserDuringTheShow) {
    Rig rig;
    rig.f.Seed(vex::TSflash::kDownloadSetting, 3);
    bool shown = false;
    rig.f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form& form) {
        shown = &form == rig.f.app.Form_LD.get();
        EXPECT_EQ(rig.f.app.Form_LD->Label1->Caption(), "KSX7310_1To4");
    });
    rig.w.Show();
    EXPECT_TRUE(shown);
    EXPECT_EQ(rig.w.TargetBankSelect->ItemIndex(), 3);
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
}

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
        rig.NewMessages();
        const Bytes data = Pattern(c.size, 1);

        const std::string path = rig.File("b0.bin", data, false);
        rig.Pick0(path);
        const auto messages = rig.NewMessages();
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(rig.w.Unit().BankLoaded[0] != 0, c.loadedAfterButton);
        EXPECT_EQ(rig.w.ComboBox1->Text(), c.loadedAfterButton ? path : "");
        EXPECT_EQ(rig.w.Edit1->Text(), c.loadedAfterButton ? std::to_string(c.size) : "");
        rig.w.Hide();
        rig.w.Show();
        EXPECT_TRUE(rig.NewMessages().empty());
        EXPECT_EQ(rig.w.Unit().BankLoaded[0] != 0, c.loadedAfterShow);
        EXPECT_EQ(rig.w.ComboBox1->Text(), c.loadedAfterShow ? path : "");
    }
}

TEST(Ksx7310IspWindow, AHexFileWithDataPastTheBankIsNotLoaded) {
    Rig rig;
    rig.w.Show();
    // The same data again under the next upper address.
    std::string text = testing_support::IntelHexOf(Pattern(40000, 1));
    text.insert(text.rfind(":00000001FF"), ":020000040001F9\r\n:10000000" + std::string(32, '0') + "F0\r\n");
    const std::string path = (rig.f.systemFolder.path() / "big.hex").string();
    testing_support::WriteBytes(path, text);
    rig.NewMessages();
    rig.Pick0(path);
    EXPECT_FALSE(rig.NewMessages().empty());
    EXPECT_FALSE(rig.w.Unit().BankLoaded[0]);
    EXPECT_EQ(rig.w.ComboBox1->Text(), "");
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());
}

TEST(Ksx7310IspWindow, AutoSearchFindsTheExtendFileOrLeavesTheIniAlone) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        Rig rig;
        rig.w.Show();
        rig.Advanced().CheckBoxAutoSearch->SetChecked(true);
        const std::string extend = present ? rig.File("Mon_Extend_V2.hex", Pattern(5000, 2), true) : "";
        const std::string main = rig.File("Mon_Series_V2.hex", Pattern(40000, 1), true);
        rig.NewMessages();
        rig.Pick0(main);
        platform::IniFile ini = rig.f.app.settings.Ini();
        if (present) {
            EXPECT_TRUE(rig.NewMessages().empty());
            EXPECT_EQ(rig.w.ComboBox2->Text(), extend);
            EXPECT_EQ(rig.w.Edit2->Text(), "5000");
            EXPECT_TRUE(rig.w.bbTCON->isEnabled());
            EXPECT_EQ(ini.ReadString(vex::TSflash::kIniSection, "File1", "?"), main);
            EXPECT_EQ(ini.ReadString(vex::TSflash::kIniSection, "File2", "?"), extend);
        } else {
            EXPECT_EQ(rig.NewMessages(), Lines{"Please select the Extend file!!"});
            EXPECT_FALSE(rig.w.bbTCON->isEnabled());
            EXPECT_EQ(ini.ReadString(vex::TSflash::kIniSection, "File1", "?"), "?");
        }
    }
}

TEST(Ksx7310IspWindow, AnExtendFileLargerThanItsTrueSizeRaisesIt) {
    Rig rig;
    rig.f.Seed(vex::TSflash::kEraseSetting, 1);
    rig.f.Seed(vex::TSflash::kTrueSizeSetting, 15);
    rig.f.Seed(vex::TSflash::kExtendSetting, 1);
    const std::string extend = rig.File("ext.bin", Pattern(20480, 4), false);
    platform::IniFile ini = rig.f.app.settings.Ini();
    ini.WriteString(vex::TSflash::kIniSection, "File2", extend);
    rig.w.Show();
    EXPECT_EQ(rig.NewMessages(), Lines{"Error,Bank 1 true size must be larger than file size."});
    EXPECT_EQ(rig.w.Page2CodeSize->Text(), "20");
    EXPECT_EQ(rig.f.Stored(vex::TSflash::kTrueSizeSetting), 19u);
    EXPECT_TRUE(rig.w.Unit().BankLoaded[1]);
}

TEST(Ksx7310IspWindow, ABankZeroFileDropsTheExtendFileAndBankOneModeDropsBankZero) {
    Rig rig;
    rig.w.Show();
    rig.LoadBoth();
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    rig.Pick0(rig.File("other.hex", Pattern(40000, 9), true));
    EXPECT_EQ(rig.w.ComboBox2->Text(), "");
    EXPECT_FALSE(rig.w.Unit().BankLoaded[1]);
    EXPECT_FALSE(rig.w.bbTCON->isEnabled());

    rig.w.TargetBankSelect->SetItemIndex(1);
    EXPECT_FALSE(rig.w.Button1->isEnabled());
    rig.Pick1(rig.File("ext.hex", Pattern(3000, 9), true));
    EXPECT_EQ(rig.w.ComboBox1->Text(), "");
    EXPECT_FALSE(rig.w.Unit().BankLoaded[0]);
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    platform::IniFile ini = rig.f.app.settings.Ini();
    EXPECT_EQ(ini.ReadString(vex::TSflash::kIniSection, "File1", "?"), "");
}

// ---- The run ----

TEST(Ksx7310IspWindow, BothBanksByCrcWithMassEraseOverPortAndBridge) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        SCOPED_TRACE(link);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(link);
        rig.w.Show();
        rig.LoadBoth();
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        EXPECT_EQ(rig.Flash(0, 65536), Expected(rig.bank0, 65536));
        EXPECT_EQ(rig.Flash(1, 32768), Expected(rig.bank1, 32768));
        EXPECT_FALSE(rig.chip().InIspMode());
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
        EXPECT_FALSE(rig.w.LabelTime->Caption().empty());
    }
}

TEST(Ksx7310IspWindow, ChecksumWithPageEraseProgramsAndPasses) {
    Rig rig;
    rig.f.Seed(vex::TSflash::kEraseSetting, 1);
    rig.w.Show();
    rig.LoadBoth();
    rig.ExtendSumOverTrueSize();
    ASSERT_EQ(rig.w.RadioGroup2->ItemIndex(), 1);
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
    EXPECT_EQ(rig.Flash(0, 65536), Expected(rig.bank0, 65536));
    EXPECT_EQ(rig.Flash(1, 5120), Expected(rig.bank1, 5120));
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

TEST(Ksx7310IspWindow, NeverPassesOnAFlashThatDiffersFromTheFile) {
    enum class Fault { CorruptBankZero, CorruptBankOne, FileChanged, FileDeleted };
    struct Case {
        const char* name;
        Fault fault;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {"a corrupted byte in bank 0", Fault::CorruptBankZero, {}},
        {"a corrupted byte in bank 1", Fault::CorruptBankOne, {}},
        {"the bank-0 file changed since loading", Fault::FileChanged, {"Please load code in Buffer 0"}},
        {"the extend file deleted since loading", Fault::FileDeleted, {"Please load code in Buffer 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.w.Show();
        rig.LoadBoth();
        switch (c.fault) {
            case Fault::CorruptBankZero: rig.chip().SetCorruptByte(board::CorruptByte{0, 0x1234, 0x10}); break;
            case Fault::CorruptBankOne: rig.chip().SetCorruptByte(board::CorruptByte{1, 100, 0x01}); break;
            case Fault::FileChanged: rig.File("Mon_Series_V2.hex", Pattern(40000, 4), true); break;
            case Fault::FileDeleted: std::filesystem::remove(rig.f.systemFolder.path() / "Mon_Extend_V2.hex"); break;
        }
        for (const auto& hint : c.hints) rig.ExpectHint(hint);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        // A verify failure turns the log red; a reload failure ends with "NG" only.
        if (c.hints.empty()) {
            EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
        }
    }
}

TEST(Ksx7310IspWindow, TwoFailedLinkChecksStopBeforeTheErase) {
    Rig rig;
    rig.w.Show();
    rig.LoadBoth();
    rig.chip().Flash().Fill(0, Bytes(16, 0x5A));
    rig.f.board.SetIspAbsent(true);
    rig.ExpectHint("MCU link error");
    rig.w.bbTCONClick();
    rig.f.board.SetIspAbsent(false);
    EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
}

// ---- "Verify Checksum" ----

TEST(Ksx7310IspWindow, VerifyChecksumComparesTheShownTextWhereTheRunComparesNumbers) {
    Rig rig;
    rig.f.Seed(vex::TSflash::kEraseSetting, 1);
    rig.w.Show();
    rig.LoadBoth();
    rig.ExtendSumOverTrueSize();
    rig.w.bbTCONClick();
    ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");
    const std::string sum0 = rig.w.Code_1_CheckSum->Text();

    rig.w.BitBtn1Click();
    EXPECT_EQ(rig.Log()[0], "Read 64K CheckSum = 0x" + sum0);
    EXPECT_EQ(rig.Log()[1], "Verify CheckSum OK");
    EXPECT_EQ(rig.Log()[3], "Verify CheckSum OK");
    EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Blue);

    // The same value in lower case: the run passes, the read-back does not.
    std::string lower = sum0;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, sum0) << "the sum needs a letter digit";
    rig.w.Code_1_CheckSum->SetText(lower);
    rig.w.BitBtn1Click();
    EXPECT_EQ(rig.Log()[1], "Verify CheckSum Fail");
    EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
}

// ---- Space and re-entry ----

TEST(Ksx7310IspWindow, SpaceIsAlwaysSwallowedAndRunsOnlyWithTheHotKeyOption) {
    for (const bool hotKey : {false, true}) {
        SCOPED_TRACE(hotKey);
        Rig rig;
        rig.w.Show();
        rig.LoadBoth();
        rig.Advanced().UseHotKey->SetChecked(hotKey);
        rig.w.ComboBox1->SetText("x");
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, " ");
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
    rig.f.app.fConfigForm->rgISP->SetItemIndex(0);
    rig.w.TargetBankSelect->SetItemIndex(0);
    ASSERT_FALSE(rig.w.bbTCON->isEnabled());
    // The hot key runs the window anyway: the chip is erased, then the run
    // stops at the missing bank-0 file. Every start asked for meanwhile is
    // ignored, the connection window's "ISP" too.
    int busBefore = 0;
    rig.f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) {
        EXPECT_EQ(rig.f.app.HintMessage, "Please load code in Buffer 0");
        busBefore = static_cast<int>(rig.f.board.pcBus.Transactions().size());
        rig.w.bbTCONClick();
        rig.w.BitBtn1Click();
        rig.f.app.fConfigForm->ButtonIspClick();
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&rig.w, &space);
        EXPECT_EQ(static_cast<int>(rig.f.board.pcBus.Transactions().size()), busBefore);
    });
    rig.f.app.fConfigForm->OnHotKey();
    EXPECT_GT(busBefore, 0);
    EXPECT_TRUE(rig.chip().InIspMode());
    EXPECT_EQ(rig.Flash(0, 4), Bytes(4, 0xFF));
}

// ---- The 1-to-4 writer run ----

struct WriterRig : Rig {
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
        w.TargetBankSelect->SetItemIndex(3);
        // The chip takes the default entry key.
        chip().SetWriterKey(static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
                            static_cast<uint8_t>(vex::kDefaultWriterEntryKey & 0xFF));
    }
    Bytes writer0, writer1;
};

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
    EXPECT_EQ(rig.Log(), expected);
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
}

TEST(Ksx7310IspWindow, WriterRunStopsBeforeTheBusWhenSomethingIsMissing) {
    struct Case {
        const char* name;
        std::function<void(WriterRig&)> fault;
        const char* hint;
    };
    const Case cases[] = {
        {"writer file gone", [](WriterRig& r) { std::filesystem::remove(r.f.systemFolder.path() / "w.h01"); },
         "Can not open file"},
        {"bank 0 changed", [](WriterRig& r) { r.File("Mon_Series_V2.hex", Pattern(40000, 8), true); },
         "Please load code in Buffer 0"},
        {"SDA held low", [](WriterRig& r) { r.f.board.printerPort.SetSdaHeldLow(true); }, "MCU link error 1"},
        {"wrong key", [](WriterRig& r) { r.chip().SetWriterKey(0x12, 0x34); }, "MCU link error 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterRig rig;
        c.fault(rig);
        rig.f.board.pcBus.ClearLog();
        rig.ExpectHint(c.hint);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.chip().WriterBank(0), Bytes(rig.chip().WriterBank(0).size(), 0xFF));
        EXPECT_FALSE(rig.chip().InWriterMode());
    }
}

TEST(Ksx7310IspWindow, AWriterFileOver16KIsRefusedBeforeTheWriterIsErased) {
    WriterRig rig;
    rig.File("w.h01", Pattern(0x4001, 22), true);
    rig.f.board.pcBus.ClearLog();
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.f.dialogs.Messages().back(), "Writer file length > 16K, please check it!");
    EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
    EXPECT_FALSE(rig.chip().InWriterMode());
}

// ---- Refresh ----

TEST(Ksx7310IspWindow, RefreshTakesTheNewestHexFileOfTheFolder) {
    Rig rig;
    rig.w.Show();
    rig.w.TargetBankSelect->SetItemIndex(0);
    rig.w.Button3Click();
    EXPECT_EQ(rig.f.dialogs.Messages().back(), "can't refresh, please select series hex file manually!!");

    const std::string older = rig.File("Old_Series.hex", Pattern(40000, 1), true);
    const Bytes data = Pattern(50000, 2);
    const std::string newer = rig.File("New_Series.hex", data, true);
    std::filesystem::last_write_time(older, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    rig.Pick0(older);
    ASSERT_EQ(rig.w.ComboBox1->Text(), older);
    rig.w.Button3Click();
    EXPECT_EQ(rig.w.ComboBox1->Text(), newer);
    EXPECT_EQ(rig.w.Edit1->Text(), "50000");
    EXPECT_TRUE(rig.w.bbTCON->isEnabled());
    EXPECT_EQ(rig.f.app.settings.Ini().ReadString(vex::TSflash::kIniSection, "File1", "?"), newer);
}

}  // namespace ksx7310_window_test
