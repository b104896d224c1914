// The "KSX 7320 ISP" window on the simulated board: first show, the file
// buttons and their length rules, the enabling rules, the run over the
// printer port and the bridge, Space and Refresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "app/ConnectionWindow.h"
#include "board/McuIspEngine.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7320IspWindow.h"
#include "link/LinkKind.h"
#include "platform/IniFile.h"
#include "tests/isp/Ksx7320Rig.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/VexFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/ScriptedDialogs.h"

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace ksx7320_window_test {

using namespace ksx7320_rig;

// The first show with nothing stored lands on "Select" with banks 0 and 1 checked and bank 2 not.
// Button3 follows bank 2's box, so it is off. The run button is off because no checked bank is
// loaded yet, and IspRunReady stays 0. The Stored lines fix the value each key holds after this
// show.
TEST(Ksx7320IspWindow, FirstShowWithNothingStored) {
    Rig rig;
    rig.W().Show();
    Window& w = rig.W();
    EXPECT_EQ(w.RadioGroup2->ItemIndex(), Window::kSelect);
    EXPECT_TRUE(w.CheckBox2->Checked());
    EXPECT_TRUE(w.CheckBox3->Checked());
    EXPECT_FALSE(w.CheckBox4->Checked());
    EXPECT_TRUE(w.CheckBox2->Enabled());
    EXPECT_FALSE(w.Button3->Enabled());
    EXPECT_EQ(w.rgISPAddress->ItemIndex(), 1);
    EXPECT_EQ(w.RadioGroup3->ItemIndex(), 0);
    EXPECT_TRUE(w.CheckBox1->Checked());
    EXPECT_FALSE(w.CheckBox1->Enabled());
    EXPECT_EQ(w.ComboBox4->Text(), "30");
    EXPECT_FALSE(w.ComboBox4->Enabled());
    EXPECT_FALSE(w.bbTCON->Enabled());
    EXPECT_EQ(rig.f.Stored("KSX 7320 Download Type"), 2u);
    EXPECT_EQ(rig.f.Stored("KSX 7320 ISP Address"), 1u);
    EXPECT_EQ(rig.f.Stored("KSX7320TrueSize"), 29u);
    EXPECT_EQ(rig.f.Stored("KSX 7320 Mass or Page Erase"), 0u);
    EXPECT_EQ(rig.f.Stored("KSX 7320 Extend true size"), 1u);
    EXPECT_EQ(rig.f.app.IspRunReady, 0);
}

// A stored download type of 0 shows as the Writer item. choices counts how often the chooser
// opens, and the Hide and second Show leave it at 1, so only the first show opens it.
TEST(Ksx7320IspWindow, StoredWriterTypeOpensTheChooserAtTheFirstShowOnly) {
    Rig rig;
    rig.f.Seed("KSX 7320 Download Type", 0);
    rig.W().Show();
    EXPECT_EQ(rig.W().RadioGroup2->ItemIndex(), Window::kWriter);
    EXPECT_EQ(rig.choices, 1);
    rig.W().Hide();
    rig.W().Show();
    EXPECT_EQ(rig.choices, 1);
}

TEST(Ksx7320IspWindow, RefreshPanelAndRunButtonFollowTheBankBoxes) {
    Rig rig;
    rig.W().Show();
    Window& w = rig.W();
    struct Case {
        bool b0, b1, b2, refresh;
    };
    // Refresh is on only when bank 0 is checked and bank 2 is either unchecked or joined by bank
    // 1. So (1,0,0), (1,1,0) and (1,1,1) turn it on, while (1,0,1) does not. Its font goes silver
    // when off, and Button3 follows bank 2's box alone.
    const Case cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, false},
                          {true, true, false, true},    {false, false, true, false}, {true, false, true, false},
                          {false, true, true, false},   {true, true, true, true}};
    for (const Case& c : cases) {
        w.CheckBox2->SetChecked(c.b0);
        w.CheckBox3->SetChecked(c.b1);
        w.CheckBox4->SetChecked(c.b2);
        // The streamed box values name the failing row, since every row shares one assertion.
        EXPECT_EQ(w.Button4->Enabled(), c.refresh) << c.b0 << c.b1 << c.b2;
        EXPECT_EQ(w.Button4->FontColor(), c.refresh ? ui::color::Black : ui::color::Silver);
        EXPECT_EQ(w.Button3->Enabled(), c.b2);
    }

    // Run button under "Select": every checked bank loaded, at least one box.
    rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
    // Only bank 0 gets a file, picked with auto-search off, so banks 1 and 2 stay unloaded.
    rig.files.Hex("Solo.H00", SeededBytes(0, kBank));
    w.CheckBox2->SetChecked(true);
    w.CheckBox3->SetChecked(false);
    w.CheckBox4->SetChecked(false);
    rig.Pick(0, rig.files.Path("Solo.H00"));
    struct RunCase {
        bool b0, b1, b2, enabled;
    };
    // With only bank 0 loaded, the run button is on only when each checked box has a loaded bank
    // and at least one box is checked. Adding bank 1 turns it off, and so do no boxes or bank 1
    // alone.
    const RunCase runCases[] = {{true, false, false, true}, {true, true, false, false}, {false, false, false, false},
                                {false, true, false, false}};
    for (const RunCase& c : runCases) {
        w.CheckBox2->SetChecked(c.b0);
        w.CheckBox3->SetChecked(c.b1);
        w.CheckBox4->SetChecked(c.b2);
        EXPECT_EQ(w.bbTCON->Enabled(), c.enabled) << c.b0 << c.b1 << c.b2;
    }
    // With only bank 0 loaded, switching to "All" turns the run button off.
    w.RadioGroup2->SetItemIndex(Window::kAll);
    EXPECT_FALSE(w.bbTCON->Enabled());
}

TEST(Ksx7320IspWindow, BankZeroWithAutoSearchFindsTheSet) {
    Rig rig;
    rig.LoadAll();
    Window& w = rig.W();
    // After LoadAll all three banks are loaded from the Fw set. Bank 1 and the extend bank are the
    // files found beside Fw.H00, and the INI keys File1 to File3 mirror the three bank paths with
    // no message shown.
    for (int bank = 0; bank < 3; ++bank) EXPECT_TRUE(w.BankLoaded(bank)) << bank;
    EXPECT_EQ(w.ComboBox2->Text(), rig.files.Path("Fw.H01"));
    EXPECT_EQ(w.ComboBox3->Text(), rig.files.Path("Fw_e.hex"));
    // The length boxes read 65536 for bank 0 and 8192 for the extend file; 8192 is the 0x2000
    // bytes the all-run test expects at the start of bank 2.
    EXPECT_EQ(w.Edit1->Text(), "65536");
    EXPECT_EQ(w.Edit3->Text(), "8192");
    EXPECT_TRUE(w.bbTCON->Enabled());
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ(rig.Ini().ReadString("KSX7320 File Path", "File" + std::to_string(bank + 1), ""),
                  w.BankPath(bank));
    EXPECT_TRUE(rig.f.dialogs.Messages().empty());

    // No ".H01" beside it: the run button goes off.
    rig.files.Hex("Lone.H00", SeededBytes(0, kBank));
    rig.f.dialogs.ClearCalls();
    rig.Pick(0, rig.files.Path("Lone.H00"));
    EXPECT_EQ(rig.f.dialogs.Messages(), Lines{"Please select the .H01 file!!"});
    EXPECT_FALSE(w.bbTCON->Enabled());
    EXPECT_FALSE(w.BankLoaded(1));
}

TEST(Ksx7320IspWindow, ExtendFileOfMoreThan32KIsRefused) {
    Rig rig;
    rig.W().Show();
    rig.W().RadioGroup2->SetItemIndex(Window::kAll);
    // 32769 bytes is one past 32768, the 32K limit for the extend file. Bank 2 stays unloaded, its
    // box empty and the run button off.
    rig.WriteSet("Big", 0, 32769);
    rig.Pick(0, rig.files.Path("Big.H00"));
    EXPECT_EQ(rig.f.dialogs.Messages(), Lines{"File Length > 32K. Please check it!"});
    EXPECT_FALSE(rig.W().BankLoaded(2));
    EXPECT_EQ(rig.W().ComboBox3->Text(), "");
    EXPECT_FALSE(rig.W().bbTCON->Enabled());
}

// A bank file that is a FIFO or 1 GB is refused unread: its length is not
// 0, so the length message adds the file and why; nothing is loaded.
TEST(Ksx7320IspWindow, ABankFileThatCannotBeReadSaysWhyBesideItsLengthMessage) {
    // Each case gets a fresh Rig. ReadMeter checks that the file was refused without being read.
    // The reason appended to the length message is "not a regular file" for the FIFO and "larger
    // than 4194304 bytes" for the sparse file.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "1 GB file");
        Rig rig;
        rig.W().Show();
        rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        rig.f.dialogs.ClearCalls();
        const std::string path = rig.files.Path(fifo ? "pipe.bin" : "huge.bin");
        if (fifo) {
            testing_support::MakeFifo(path);
        } else {
            testing_support::MakeSparseFile(path);
        }
        const testing_support::ReadMeter meter;
        // Answer 2 is the one the binary cases use, while HEX files get 1.
        rig.f.dialogs.AnswerOpenFile(path, 2);
        rig.W().Button1Click();
        EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
        EXPECT_EQ(rig.f.dialogs.Messages(), Lines{"File Length = 0, please check it!\nCannot read " + path +
                                                  (fifo ? ": not a regular file" : ": larger than 4194304 bytes")});
        EXPECT_FALSE(rig.W().BankLoaded(0));
    }
}

TEST(Ksx7320IspWindow, BankZeroLengthRules) {
    struct Case {
        const char* what;
        std::string contents;
        const char* message;
        bool loaded;
    };
    // One data record running from 0xFFF8 past 0xFFFF.
    const std::string pastHex = ":10FFF80022222222222222222222222222222222D9\r\n:00000001FF\r\n";
    // A null message means no message at all, and an empty one means any message. The 20,000-byte
    // file still loads despite its under-32K warning. The HEX record holds 0x10, that is 16, bytes
    // from 0xFFF8, so it ends at 0x10007, past the last address 0xFFFF.
    const Case cases[] = {
        {"empty", "", "File Length = 0, please check it!", false},
        {"20,000 bytes", std::string(20000, '\x5A'), "File Length < 32K, please check it!", true},
        {"64 KB", std::string(kBank, '\x5A'), nullptr, true},
        {"past 64 KB", std::string(kBank + 1, '\x5A'), "File Length > 64K, please check it!", false},
        {"HEX past 0xFFFF", pastHex, "", false},  // refused, by its length or by the HEX reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.W().Show();
        rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        // The case kind comes from its label: a "HEX" label gives a .hex file and answer 1.
        const bool hex = std::string(c.what).find("HEX") != std::string::npos;
        const std::string path = rig.files.Stamp(hex ? "Case.hex" : "Case.bin", c.contents, 0);
        rig.f.dialogs.AnswerOpenFile(path, hex ? 1 : 2);
        rig.W().Button1Click();
        // A refused file must also leave ComboBox1 empty, while a loaded one shows its path there.
        const Lines messages = rig.f.dialogs.Messages();
        if (!c.message) EXPECT_TRUE(messages.empty());
        else if (*c.message) EXPECT_TRUE(Contains(messages, c.message));
        else EXPECT_FALSE(messages.empty());
        EXPECT_EQ(rig.W().BankLoaded(0), c.loaded);
        EXPECT_EQ(rig.W().ComboBox1->Text(), c.loaded ? path : "");
    }
}

TEST(Ksx7320IspWindow, AllRunProgramsAndVerifiesTheThreeBanks) {
    // The IIC and USB links must give the same flash contents and log.
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        SCOPED_TRACE(link);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(link);
        rig.LoadAll();
        ASSERT_TRUE(rig.W().bbTCON->Enabled());
        rig.W().bbTCONClick();
        EXPECT_EQ(rig.W().PassNg->Caption(), "PASS");
        EXPECT_EQ(rig.W().PassNg->FontColor(), ui::color::Green);
        EXPECT_EQ(rig.Flash(0, kBank), SeededBytes(0, kBank));
        EXPECT_EQ(rig.Flash(1, kBank), SeededBytes(1, kBank));
        // The extend bank is compared over 0x8000 bytes: its 0x2000 file bytes, then 0xFF up to
        // 32768.
        Bytes extend = SeededBytes(2, 0x2000);
        extend.resize(0x8000, 0xFF);
        EXPECT_EQ(rig.Flash(2, 0x8000), extend);
        const Lines log = rig.Log();
        // Only presence is checked here, not order. Bank 0's sum line is spelled "CkSum".
        for (const char* line : {"Bank2 CRC OK.", "Bank2 ChkSum OK.", "Bank1 CRC OK.", "Bank1 ChkSum OK.",
                                 "Bank0 CRC OK.", "Bank0 CkSum OK."})
            EXPECT_TRUE(Contains(log, line)) << line;
        ASSERT_FALSE(log.empty());
        // The log must end with the file time matching LabelTime, and the chip must have left ISP
        // mode.
        EXPECT_EQ(log.back(), "File Time is " + rig.W().LabelTime->Caption());
        EXPECT_FALSE(rig.Chip().InIspMode());
        // Over IIC, the last pair the chip recorded must be 0x39 then 0x02.
        if (link == vex::kCommIic) {
            const auto& recorded = rig.Chip().Recorded();
            ASSERT_FALSE(recorded.empty());
            EXPECT_EQ(recorded.back(), std::make_pair(uint8_t{0x39}, uint8_t{0x02}));
        }
    }
}

TEST(Ksx7320IspWindow, CorruptedBankTwoEndsNgBeforeTheOtherBanks) {
    Rig rig;
    rig.LoadAll();
    // With bank two corrupted, the log ends with its CRC failure, a blank line and the file time.
    // Banks 0 and 1 read back 0xFF in their first 16 bytes, so the run stopped before programming
    // them.
    rig.Chip().SetCorruptByte(board::CorruptByte{2, 0x100, 0x04});
    rig.W().bbTCONClick();
    EXPECT_EQ(rig.W().PassNg->Caption(), "NG");
    EXPECT_EQ(rig.W().PassNg->FontColor(), ui::color::Red);
    const Lines log = rig.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "Bank2 CRC FAIL.");
    EXPECT_EQ(log[log.size() - 2], "");
    EXPECT_EQ(log.back().rfind("File Time is ", 0), 0u);
    EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0xFF));
    EXPECT_EQ(rig.Flash(1, 16), Bytes(16, 0xFF));
    EXPECT_FALSE(rig.Chip().InIspMode());
}

// The engineer rebuilds the firmware and runs again: each bank file is read
// at the run, before the erase, and programmed as it then is.
TEST(Ksx7320IspWindow, ARunProgramsTheBankFilesAsTheyAreAtTheRun) {
    Rig rig;
    rig.LoadAll();
    // The shown checksum is kept so the test can see it change once the files are rewritten after
    // loading.
    const std::string sum0 = rig.W().Code_1_CheckSum->Text();
    const Bytes bank0 = SeededBytes(5, 0xC000);
    const Bytes extend = SeededBytes(6, 0x3000);
    // The new files are shorter: 0xC000 bytes (49152) for bank 0 and 0x3000 (12288) for the extend
    // file. Each is padded with 0xFF in the expected flash, and Edit1 and Edit3 show those lengths
    // after the run. Bank 1 is not rewritten, so it keeps its old seed.
    rig.files.Hex("Fw.H00", bank0);
    rig.files.Hex("Fw_e.hex", extend);
    rig.W().bbTCONClick();
    EXPECT_EQ(rig.W().PassNg->Caption(), "PASS");
    Bytes expected0 = bank0;
    expected0.resize(kBank, 0xFF);
    Bytes expected2 = extend;
    expected2.resize(0x8000, 0xFF);
    EXPECT_EQ(rig.Flash(0, kBank), expected0);
    EXPECT_EQ(rig.Flash(1, kBank), SeededBytes(1, kBank));
    EXPECT_EQ(rig.Flash(2, 0x8000), expected2);
    EXPECT_EQ(rig.W().Edit1->Text(), "49152");
    EXPECT_EQ(rig.W().Edit3->Text(), "12288");
    EXPECT_NE(rig.W().Code_1_CheckSum->Text(), sum0);
    // The CRCs and sums the PC shows are the ones the chip computed over the
    // new files.
    const Lines log = rig.Log();
    // Each shown CRC or sum line must end in the same four characters as the line after it. The
    // bound i + 1 < size keeps log[i + 1] in range.
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        for (const char* shown : {"Calculate CRC   0x", "Calculate CkSum   0x"}) {
            if (log[i].rfind(shown, 0) != 0) continue;
            EXPECT_EQ(log[i].substr(log[i].size() - 4), log[i + 1].substr(log[i + 1].size() - 4)) << log[i];
        }
    }
    // This ties Code_1_CheckSum to a sum that appears in the log.
    EXPECT_TRUE(Contains(log, "Calculate CkSum   0x" + rig.W().Code_1_CheckSum->Text()));
}

// A bank file deleted or broken after it was loaded ends the run before the
// chip is touched, naming the file; the bank stays loaded.
TEST(Ksx7320IspWindow, ABankFileGoneOrBrokenSinceLoadingEndsTheRunBeforeAnyTraffic) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "deleted");
        Rig rig;
        rig.LoadAll();
        const std::string path = rig.files.Path("Fw.H01");
        if (broken) testing_support::WriteBytes(path, ":0100000055AA\r\n:0400000001020304F1\r\n:00000001FF\r\n");
        else std::filesystem::remove(path);
        // Flash filled with 0x5A and a cleared bus log let the test see that nothing was erased or
        // sent.
        rig.Chip().Flash().Fill(0, Bytes(16, 0x5A));
        rig.f.board.pcBus.ClearLog();
        rig.W().bbTCONClick();
        EXPECT_EQ(rig.W().PassNg->Caption(), "NG");
        EXPECT_EQ(rig.f.dialogs.Messages().back(),
                  broken ? "HEX file error in line 2 of " + path + ": bad checksum"
                         : "Can not open file\nCannot read " + path + ": No such file or directory");
        EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
        EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
        EXPECT_TRUE(rig.W().BankLoaded(1));
    }
}

TEST(Ksx7320IspWindow, UnloadedCheckedBankStopsTheRunBeforeAnythingIsSent) {
    Rig rig;
    rig.W().Show();
    rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
    rig.WriteSet();
    rig.Pick(0, rig.files.Path("Fw.H00"));
    // Bank 1 is checked but was never loaded. That gives the "Buffer 1" hint and stops the run
    // before any traffic, with PassNg left blank.
    rig.W().CheckBox3->SetChecked(true);  // bank 1 checked, never loaded
    rig.Chip().Flash().Fill(0, Bytes(16, 0x5A));
    rig.f.board.pcBus.ClearLog();
    rig.ExpectHint("Please load code in Buffer 1");
    rig.W().bbTCONClick();
    EXPECT_EQ(rig.W().PassNg->Caption(), "");
    EXPECT_TRUE(rig.f.board.pcBus.Log().empty());
    EXPECT_FALSE(rig.Chip().InIspMode());
    EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0x5A));
}

TEST(Ksx7320IspWindow, SelectRunWithNoBoxErasesAndPasses) {
    Rig rig;
    rig.W().Show();
    // Bank 2 is off since the first show, so no box is checked. The run still erases, turning the
    // 0x12 fill into 0xFF, and ends in PASS.
    rig.Chip().Flash().Fill(0, Bytes(16, 0x12));
    rig.W().CheckBox2->SetChecked(false);
    rig.W().CheckBox3->SetChecked(false);
    rig.W().bbTCONClick();
    EXPECT_EQ(rig.W().PassNg->Caption(), "PASS");
    EXPECT_EQ(rig.Flash(0, 16), Bytes(16, 0xFF));
}

TEST(Ksx7320IspWindow, SpaceRunsOnlyWithTheHotKeyAndAnEnabledButton) {
    Rig rig;
    rig.LoadAll();
    // Space is sent to ComboBox1. With UseHotKey off it starts nothing, and with it on the run
    // ends in PASS. A new event is built for each send.
    rig.f.app.fAdvancedSettingForm->UseHotKey->SetChecked(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(rig.W().ComboBox1, &press);
    EXPECT_EQ(rig.W().PassNg->Caption(), "");
    rig.f.app.fAdvancedSettingForm->UseHotKey->SetChecked(true);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(rig.W().ComboBox1, &again);
    EXPECT_EQ(rig.W().PassNg->Caption(), "PASS");
}

TEST(Ksx7320IspWindow, WriterRunIsRefusedWithoutTrafficOnUsbOrWithAMissingWriterFile) {
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb);
        Rig rig;
        rig.LoadAll();
        // Each writer row gets its own 0x100-byte HEX file and is marked loaded. So only the USB
        // link or the removed row 3 file can refuse the run.
        for (int row = 0; row < Window::kWriterRows; ++row) {
            rig.writerPath[row] = rig.files.Hex(std::string("W").append(std::to_string(row)).append(".hex"), SeededBytes(row, 0x100));
            rig.writerLoaded[row] = true;
        }
        if (usb) rig.f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommUsb);
        else std::filesystem::remove(rig.writerPath[3]);
        rig.W().RadioGroup2->SetItemIndex(Window::kWriter);
        rig.f.board.pcBus.ClearLog();
        rig.f.board.usbBridge.ClearLog();
        // Entries is read before the click. An unchanged count and no bus transactions show the
        // refusal came before any traffic.
        const int entries = rig.Chip().Entries();
        rig.W().bbTCONClick();
        if (!usb) {
            EXPECT_EQ(rig.f.dialogs.Messages().back(),
                      "Can not open file\nCannot read " + rig.writerPath[3] + ": No such file or directory");
        }
        EXPECT_TRUE(rig.f.board.pcBus.Transactions().empty());
        EXPECT_EQ(rig.Chip().Entries(), entries);
        EXPECT_EQ(rig.W().PassNg->Caption(), "");
    }
}

TEST(Ksx7320IspWindow, RefreshTakesTheNewestSet) {
    Rig rig;
    rig.LoadAll();
    rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);  // "All" searches anyway
    // On Refresh the Gx set, with a 0x1000-byte extend file shown as 4096, replaces the Fw set
    // even with auto-search off.
    rig.WriteSet("Gx", 30, 0x1000);
    rig.W().Button4Click();
    Window& w = rig.W();
    EXPECT_EQ(w.BankPath(0), rig.files.Path("Gx.H00"));
    EXPECT_EQ(w.ComboBox2->Text(), rig.files.Path("Gx.H01"));
    EXPECT_EQ(w.ComboBox3->Text(), rig.files.Path("Gx_e.hex"));
    EXPECT_EQ(w.Edit3->Text(), "4096");
    for (int bank = 0; bank < 3; ++bank) EXPECT_TRUE(w.BankLoaded(bank)) << bank;
    EXPECT_EQ(rig.Ini().ReadString("KSX7320 File Path", "File3", ""), rig.files.Path("Gx_e.hex"));
    EXPECT_TRUE(w.bbTCON->Enabled());

    // "Select" with "Bank 1" unchecked: bank 0 only, the INI still written.
    rig.files.Hex("Hz.H00", SeededBytes(5, kBank), 60);
    w.RadioGroup2->SetItemIndex(Window::kSelect);
    w.CheckBox3->SetChecked(false);
    w.Button4Click();
    EXPECT_EQ(w.ComboBox1->Text(), rig.files.Path("Hz.H00"));
    EXPECT_FALSE(w.BankLoaded(1));
    EXPECT_EQ(rig.Ini().ReadString("KSX7320 File Path", "File1", ""), rig.files.Path("Hz.H00"));
    EXPECT_TRUE(w.bbTCON->Enabled());

    // Nothing counts in the folder any more: a failed discovery.
    w.ComboBox1->SetText("NoFolder.H00");
    rig.f.dialogs.ClearCalls();
    w.Button4Click();
    EXPECT_EQ(rig.f.dialogs.Messages(), Lines{"refresh failed,please select manually!!"});
    EXPECT_EQ(w.BankPath(0), rig.files.Path("Hz.H00"));

    // An empty bank 0 box instead gives exactly one dialog, captioned "warning".
    w.ComboBox1->SetText("");
    rig.f.dialogs.ClearCalls();
    w.Button4Click();
    ASSERT_EQ(rig.f.dialogs.Calls().size(), 1u);
    EXPECT_EQ(rig.f.dialogs.Calls()[0].caption, "warning");
    EXPECT_EQ(rig.f.dialogs.Calls()[0].text, "can't refresh, please select .H00 file manually!!");
}

}  // namespace ksx7320_window_test
