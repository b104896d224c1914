/*
 * Tests the serial flash ISP window against a simulated board with a Ksx6690 ISP target. The Rig
 * helper starts a VexFixture and sets the target brand on both the board and RadioGroup3. It
 * writes bank files into a temp folder and queues open-file answers so that each bank button loads
 * one. A run goes through bbTCONClick after the bus log is cleared. Each test then checks the
 * PASS/NG label, the run log lines, the flash contents, the bridge rate bytes, the chip's protect
 * status and its ISP mode.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/MainWindow.h"
#include "board/SerialFlashProgrammer.h"
#include "context/SettingNames.h"
#include "isp/IspRunLog.h"
#include "isp/SerialFlashWindow.h"
#include "link/LinkKind.h"
#include "platform/IniFile.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/SignalLoop.h"
#include "tests/support/VexFixture.h"
#include "tools/DebugMessagePage.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/TrackBar.h"

namespace {

using testing_support::TempFolder;
using testing_support::VexFixture;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Byte distance between bank starts in the simulated flash: bank 3 starts at 3 * 65536 = 0x30000.
constexpr uint32_t kBank = 65536;

Bytes BankData(int bank, size_t size) {
    Bytes data(size);
    // Gives each bank its own pattern, wrapped to a byte: bank 0 byte 2 is 2*13+5 = 31, and bank 1
    // byte 0 is 31+5 = 36.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + bank * 31 + 5);
    return data;
}

// Used in Rig's initializer list, so the fixture is already started when the form reference is
// bound.
vex::TfISP_Form& Started(VexFixture& f) {
    f.Start();
    return *f.app.fISP_Form;
}

struct Rig {
    // One brand index drives both the simulated chip and the window's radio group. Brand 1 changes
    // the erase log text to the "SST" form and the final status byte.
    explicit Rig(int brand = 0) : w(Started(f)) {
        f.board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690, brand);
        w.RadioGroup3->SetItemIndex(brand);
    }
    // Dereferences the board's programmer pointer, so it is only valid after the fixture has
    // started.
    board::SerialFlashProgrammer& chip() { return *f.board.SerialFlashIsp(); }
    // A raw bank file; its size leaves the last page part-filled.
    std::string BinFile(int bank, size_t size = 0x250) {
        // Names the file bankN.bin in the temp folder. The default size 0x250 is 592 bytes, the
        // length the round-trip test expects to see restored.
        const auto path = files / ("bank" + std::to_string(bank) + ".bin");
        const Bytes data = BankData(bank, size);
        testing_support::WriteBytes(path, std::string(data.begin(), data.end()));
        return path.string();
    }
    // The answer is queued before the click because the bank button opens its file dialog during
    // the click.
    void Pick(int bank, const std::string& path, int filter = vex::TfISP_Form::kRawFile) {
        f.dialogs.AnswerOpenFile(path, filter);
        w.BankButtonClick(bank);
    }
    // ComboBox9 indices count from bank 8: bank 12 uses index 4, bank 0x20 uses index 24.
    void LoadExtra(int bank, const std::string& path) {
        w.ComboBox9->SetItemIndex(bank - 8);
        f.dialogs.AnswerOpenFile(path, vex::TfISP_Form::kRawFile);
        w.cmdLdFileClick();
    }
    // Banks 0-7 ticked and loaded from raw files.
    void LoadAllBanks() {
        // Turns off the sibling search, so bank 0's pick loads only its own file.
        f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        for (int bank = 0; bank < 8; ++bank) {
            // Each bank is ticked before its pick.
            w.chkBk[bank]->SetChecked(true);
            Pick(bank, BinFile(bank));
        }
        // Bank 0's button clears the others: load them again.
        for (int bank = 1; bank < 8; ++bank) Pick(bank, BinFile(bank));
    }
    // Reads n bytes from the start of the bank, which is bank * kBank.
    Bytes Flash(int bank, size_t n) { return chip().Flash().Read(bank * kBank, static_cast<uint32_t>(n)); }
    void Run() {
        // Clears the bus log first, so Transactions() after the run holds only this run's traffic.
        f.board.pcBus.ClearLog();
        w.bbTCONClick();
    }
    const Lines& Log() { return w.RunLog().Lines(); }
    void ExpectHint(const std::string& text) {
        // Queues the reply to the next modal dialog. It closes with mrOk and checks HintMessage
        // while the dialog is showing, not after the run.
        f.dialogs.AnswerModal(ui::mrOk, [this, text](ui::Form&) { EXPECT_EQ(f.app.HintMessage, text); });
    }

    // Declared before w, so f is built before the initializer list calls Started(f).
    VexFixture f;
    TempFolder files;
    vex::TfISP_Form& w;
};

// The log of one verified bank, from its first line.
Lines BankLines(const Lines& log, size_t at) { return Lines(log.begin() + at, log.begin() + at + 8); }

// The rate bytes the bridge was sent, in order.
Bytes Rates(const board::UsbBridgeSim& bridge) {
    // Keeps byte 6 of each outgoing block whose byte 5 is 0x15. The size check guards the read of
    // index 6.
    Bytes rates;
    for (const auto& block : bridge.OutBlocks())
        if (block.bytes.size() > 6 && block.bytes[5] == 0x15) rates.push_back(block.bytes[6]);
    return rates;
}

// rfind starting at position 0 can only match at the start of the text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Each brand gets a fresh Rig, so flash and settings never carry over between the two passes.
TEST(SerialFlashWindow, AutoRunProgramsEveryBankPerBrandAndLeavesTheFlashProtected) {
    for (const int brand : {0, 1}) {
        SCOPED_TRACE(brand);
        Rig rig(brand);
        rig.LoadAllBanks();
        ASSERT_TRUE(rig.w.bbTCON->Enabled());
        // Clears the recorded dialogs so the last check can prove the run showed none.
        rig.f.dialogs.ClearCalls();
        rig.Run();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        EXPECT_EQ(rig.w.PassNg->FontColor(), ui::color::Green);
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(rig.Flash(bank, 0x250), BankData(bank, 0x250)) << bank;
        EXPECT_FALSE(rig.chip().InIspMode());
        EXPECT_TRUE(rig.chip().Protected());
        const std::string erase = brand == 0 ? "Block Erase OK." : "SST Block Erase OK.";
        const Lines log = rig.Log();
        for (int bank = 7; bank >= 0; --bank) {
            const Lines lines = BankLines(log, static_cast<size_t>(7 - bank) * 8);
            EXPECT_EQ(lines[0], erase);
            EXPECT_EQ(lines[1], erase + ".");
            EXPECT_TRUE(StartsWith(lines[2], "Read CRC         0x"));
            EXPECT_EQ(lines[3], "Program BANK " + std::to_string(bank) + " 100 %");
            EXPECT_TRUE(StartsWith(lines[4], "Calculate CRC   0x"));
            // The line after the calculated CRC must end in the same two characters as that CRC.
            EXPECT_EQ(lines[5].substr(lines[5].size() - 2), lines[4].substr(lines[4].size() - 2));
            EXPECT_EQ(lines[6], "BANK" + std::to_string(bank) + " CRC OK.");
            EXPECT_EQ(lines[7], "");
        }
        EXPECT_EQ(log[64], "");
        EXPECT_EQ(log[65], "File Time is " + rig.w.LabelTime->Caption());
        EXPECT_TRUE(rig.f.dialogs.Calls().empty());
    }
}

// Every bank is pre-filled with a marker, so a bank the run never reached keeps it.
TEST(SerialFlashWindow, AMismatchEndsTheRunAtThatBankWithNg) {
    // Bank 5 verifies wrong, or the extra bank 0x20 does before banks 7-0.
    struct Case {
        int failing;
        std::string failLine;
        int lastBankWritten;  // of banks 7-0; 8 when none
    };
    // Failing at bank 5 leaves banks 7, 6 and 5 written. Bank 0x20 is checked before banks 7-0, so
    // none of them are written, and its log line shows the number as "20".
    for (const Case& c : {Case{5, "BANK5 CRC FAIL.", 5}, Case{0x20, "BANK20 CRC FAIL.", 8}}) {
        SCOPED_TRACE(c.failLine);
        Rig rig;
        rig.LoadAllBanks();
        // Any bank from 8 up goes through the extra-bank row, which needs chkBk9 ticked.
        if (c.failing >= 8) {
            rig.w.chkBk9->SetChecked(true);
            rig.LoadExtra(c.failing, rig.BinFile(c.failing));
        }
        const Bytes marker(16, 0x5A);
        for (int bank = 0; bank < 8; ++bank) rig.chip().Flash().Fill(bank * kBank, marker);
        // Makes the chosen bank read back wrong, so its CRC check fails.
        rig.chip().SetCorruptByte(board::CorruptByte{c.failing, 0x10, 0x01});
        rig.Run();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        EXPECT_EQ(rig.w.PassNg->FontColor(), ui::color::Red);
        EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
        const Lines log = rig.Log();
        const auto fail = std::find(log.begin(), log.end(), c.failLine);
        ASSERT_NE(fail, log.end());
        // The file time line comes straight after the failure, so no later bank is logged.
        EXPECT_TRUE(StartsWith(*(fail + 1), "File Time is "));
        for (int bank = 0; bank < 8; ++bank) {
            // With failing bank 5: banks 5-7 lose the marker and banks 0-4 keep it.
            const bool written = bank >= c.lastBankWritten;
            EXPECT_EQ(rig.Flash(bank, 16) == marker, !written) << bank;
        }
        EXPECT_FALSE(rig.chip().InIspMode());
        EXPECT_TRUE(rig.chip().Protected()) << "the run that stopped ends protected, as a finished one";
    }
}

// Over USB, with erase mode chosen, the flash busy status stays set for 300 reads. The stuck case
// passes -1, which the run reports as Chip Erase FAIL and NG.
TEST(SerialFlashWindow, EraseModeWaitsForTheChipEraseAndAStuckOneIsNg) {
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommUsb);
        rig.LoadAllBanks();
        // A non-0xFF byte in bank 3 shows the chip erase cleared it. The check expects 0xFF in
        // both cases.
        rig.chip().Flash().Fill(3 * kBank, {0x12});
        rig.w.RadioGroup1->SetItemIndex(1);
        rig.chip().flashBusy.SetReads(stuck ? -1 : 300);
        rig.Run();
        EXPECT_EQ(rig.Log()[0], stuck ? "Chip Erase FAIL." : "Chip Erase OK.");
        EXPECT_EQ(rig.w.PassNg->Caption(), stuck ? "NG" : "PASS");
        EXPECT_EQ(rig.chip().Flash().Read(3 * kBank), 0xFF);
        EXPECT_FALSE(rig.chip().InIspMode());
        EXPECT_TRUE(rig.chip().Protected());
    }
}

// The window is shown with every bank unticked. The test checks that the run button is disabled,
// yet the hot key still runs.
TEST(SerialFlashWindow, HotKeyWithNothingTickedRestartsTheScalerAndPasses) {
    Rig rig;
    rig.f.app.fAdvancedSettingForm->UseHotKey->SetChecked(true);
    rig.w.Show();
    for (int bank = 0; bank < 8; ++bank) rig.w.chkBk[bank]->SetChecked(false);
    ASSERT_FALSE(rig.w.bbTCON->Enabled());
    rig.f.board.pcBus.ClearLog();
    rig.f.app.fConfigForm->OnHotKey();
    const Lines t = rig.f.board.pcBus.Transactions();
    // This bus transaction is the one the test name calls restarting the scaler.
    EXPECT_NE(std::find(t.begin(), t.end(), "S @94+ EE+ 06+ P"), t.end());
    EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
    EXPECT_FALSE(rig.chip().InIspMode());
    EXPECT_EQ(rig.chip().Opcodes(), (Bytes{0x01, 0x01}));  // unprotect and protect, no erase
}

// Each case must leave the label empty, the debug monitor stopped and the flash at its erased
// 0xFF.
TEST(SerialFlashWindow, EarlyEndsSendNothingOrStopAtEntryAndSkipTheEndSteps) {
    struct Case {
        std::string name;
        bool chipAbsent;
        int untickedLoadedBank;  // ticked without a file
        std::string hint;
    };
    const Case cases[] = {
        {"no chip", true, -1, "MCU link error ..."},
        {"bank 2 not loaded", false, 2, "Please load code in Buffer 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.LoadAllBanks();
        if (c.untickedLoadedBank >= 0) {
            // Points bank 2 at a file that does not exist. The load fails with a message, and bank
            // 2 stays ticked with no file.
            rig.f.dialogs.AnswerOpenFile((rig.files / "missing.bin").string(), vex::TfISP_Form::kRawFile);
            rig.w.BankButtonClick(c.untickedLoadedBank);
            ASSERT_EQ(rig.f.dialogs.Messages().back(), "Can not open file Bank2\nCannot read " +
                                                           (rig.files / "missing.bin").string() +
                                                           ": No such file or directory");
        }
        rig.f.board.SetIspAbsent(c.chipAbsent);
        // Both debug-monitor flags are set, so the later check shows that an early end skips the
        // restart.
        rig.f.app.fMainForm->DebugPageActive = 1;
        rig.f.app.fMainForm->debugMessage->chkbAutoStart->SetChecked(true);
        rig.ExpectHint(c.hint);
        rig.Run();
        EXPECT_EQ(rig.w.PassNg->Caption(), "");
        EXPECT_FALSE(rig.f.app.DebugMonitorRunning());
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(rig.Flash(bank, 4), Bytes(4, 0xFF)) << bank;
        // Only the unloaded-bank case expects no bus traffic at all. The absent-chip case stops at
        // ISP entry.
        if (!c.chipAbsent) {
            EXPECT_TRUE(rig.f.board.pcBus.Transactions().empty());
        }
    }
}

// Track bar position 4 shows up as rate byte 40. The run sends 0 first and sends the user's 40 at
// its end.
TEST(SerialFlashWindow, TheRunSetsRateZeroAndRestoresTheUsersRateAndRestartsTheMonitorOnlyWithBothFlags) {
    for (const bool autoStart : {false, true}) {
        for (const bool pageActive : {false, true}) {
            SCOPED_TRACE(std::to_string(autoStart) + std::to_string(pageActive));
            Rig rig;
            rig.f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommUsb);
            rig.f.app.fAdvancedSettingForm->TrackBar2->SetPosition(4);
            rig.LoadAllBanks();
            // Only banks 0 and 1 stay ticked.
            for (int bank = 2; bank < 8; ++bank) rig.w.chkBk[bank]->SetChecked(false);
            rig.f.app.fMainForm->DebugPageActive = pageActive ? 1 : 0;
            rig.f.app.fMainForm->debugMessage->chkbAutoStart->SetChecked(autoStart);
            rig.f.board.usbBridge.ClearLog();
            rig.Run();
            EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
            EXPECT_EQ(Rates(rig.f.board.usbBridge), (Bytes{0, 40}));
            // The monitor restarts only when both the auto-start box and the active debug page are
            // set. Of the four combinations, only true/true passes.
            EXPECT_EQ(rig.f.app.DebugMonitorRunning(), autoStart && pageActive);
            rig.f.app.StopDebugMonitor();
        }
    }
}

TEST(SerialFlashWindow, ABankThatCannotBeReloadedInTheRunFailsUnerasedAndTheFlashEndsProtected) {
    // The bank the run takes first (7), or one after it (6), deleted or
    // rewritten as a broken HEX file after it was loaded.
    struct Case {
        const char* name;
        int bank;
        bool deleted;
        const char* message;
    };
    const Case cases[] = {
        {"first bank deleted", 7, true, "Can not open file Bank7"},
        {"first bank broken", 7, false, nullptr},
        {"later bank deleted", 6, true, "Can not open file Bank6"},
    };
    for (const int brand : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", brand " + std::to_string(brand));
            Rig rig(brand);
            rig.LoadAllBanks();
            // The stored path of the bank that was loaded before the run.
            std::string path = rig.w.BankPath(c.bank);
            if (c.deleted) {
                std::filesystem::remove(path);
            } else {
                // Writes a valid HEX file and picks it as HEX, then overwrites it with a bad
                // checksum, so only the reload during the run fails.
                path = (rig.files / "bank.hex").string();
                const Bytes data = BankData(c.bank, 0x250);
                testing_support::WriteBytes(path, testing_support::IntelHexOf(data));
                rig.Pick(c.bank, path, vex::TfISP_Form::kHexFile);
                // A checksum that does not add up.
                testing_support::WriteBytes(path, ":0400000001020304F1\r\n:00000001FF\r\n");
            }
            // The 0x5A fill must survive: a bank that could not be reloaded is never erased.
            rig.chip().Flash().Fill(c.bank * kBank, {0x5A});
            rig.Run();
            if (c.message != nullptr) {
                EXPECT_EQ(rig.f.dialogs.Messages().back(),
                          c.message + ("\nCannot read " + path + ": No such file or directory"));
            }
            EXPECT_EQ(rig.Log()[static_cast<size_t>(7 - c.bank) * 8], "BANK" + std::to_string(c.bank) + " CRC FAIL.");
            EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
            EXPECT_EQ(rig.chip().Flash().Read(c.bank * kBank), 0x5A);
            EXPECT_FALSE(rig.chip().InIspMode());
            // The expected final status byte differs by brand.
            EXPECT_EQ(rig.chip().Status(), brand == 0 ? 0x1E : 0x1C);
        }
    }
}

// SIGTERM (a logout) or SIGINT (Ctrl+C) in the middle of a run is the user
// closing the connection window: over the printer port the run never yields,
// so it ends first; over the bridge the close comes at the run's first
// repaint, and the bridge is left to the run until it has returned (then its
// rate goes to 20 and it closes, as at every close). Either way every bank is
// programmed, the flash ends protected and out of ISP mode, and the program's
// loop ends after the run.
TEST(SerialFlashWindow, ASignalInTheMiddleOfARunClosesTheProgramOnceTheRunHasEndedWithTheFlashProtected) {
    // Each case is run in a fresh Rig.
    struct Case {
        const char* name;
        int signal;
        bool overBridge;
    };
    for (const Case& c : {Case{"SIGTERM, printer port", SIGTERM, false}, Case{"SIGINT, printer port", SIGINT, false},
                          Case{"SIGTERM, bridge", SIGTERM, true}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Hosts the application's loop and its signal handling for this test.
        testing_support::SignalLoop loop;
        if (c.overBridge) rig.f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommUsb);
        rig.f.app.fAdvancedSettingForm->TrackBar2->SetPosition(4);
        rig.LoadAllBanks();
        rig.f.board.usbBridge.ClearLog();
        bool closedInTheRun = false;
        // Over the printer port the signal is raised at page 10. At page 20 the hook records
        // whether the connection window has already closed.
        rig.chip().SetPageHook([&](int pages) {
            if (pages == 10 && !c.overBridge) std::raise(c.signal);
            if (pages == 20) closedInTheRun = !rig.f.app.fConfigForm->Visible();
        });
        // Runs the app loop with the signal close handler, then the run body. Over the bridge, the
        // signal is raised just before the run starts.
        const int ended = loop.Run([&] { return rig.f.app.Run(loop.signalClose); },
                                   [&] {
                                       if (c.overBridge) std::raise(c.signal);
                                       rig.Run();
                                   });
        EXPECT_EQ(ended, 0) << "the program's loop ended";
        EXPECT_FALSE(rig.f.app.fConfigForm->Visible());
        EXPECT_EQ(closedInTheRun, c.overBridge);
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(rig.Flash(bank, 0x250), BankData(bank, 0x250)) << bank;
        EXPECT_EQ(rig.chip().Status(), 0x1E);
        EXPECT_FALSE(rig.chip().InIspMode());
        EXPECT_EQ(rig.f.board.controlSlave.DirectMode(), 0);
        if (c.overBridge) {
            // A bridge run sends 0 and then the user's 40, and the close adds 20.
            EXPECT_EQ(Rates(rig.f.board.usbBridge), (Bytes{0, 40, 20}));
            EXPECT_FALSE(rig.f.app.link.BridgeOpen());
        }
    }
}

TEST(SerialFlashWindow, FirstShowWithoutSettingsTicksBanksZeroAndOneAndCannotRun) {
    Rig rig;
    rig.w.Show();
    for (int bank = 0; bank < 8; ++bank) {
        // With no saved settings, only banks 0 and 1 start ticked, and every path box is empty.
        EXPECT_EQ(rig.w.chkBk[bank]->Checked(), bank < 2) << bank;
        EXPECT_EQ(rig.w.ComboBox[bank]->Text(), "");
    }
    EXPECT_TRUE(rig.w.Button9->Enabled());
    EXPECT_FALSE(rig.w.bbTCON->Enabled());
    EXPECT_EQ(rig.f.app.IspRunReady, 0);
}

TEST(SerialFlashWindow, RefreshIsEnabledOnlyForBanksZeroToKTicked) {
    struct Case {
        std::vector<int> ticked;
        bool enabled;
    };
    // Refresh needs the ticked banks to be 0..k with no gap. {0,1,3} has a gap and {1} lacks bank
    // 0, so both are disabled, and so is the empty set.
    const Case cases[] = {{{0, 1}, true}, {{0, 1, 3}, false}, {{0, 1, 2, 3}, true}, {{0}, true},
                          {{1}, false},   {{}, false},        {{0, 1, 2, 3, 4, 5, 6, 7}, true}};
    Rig rig;
    for (const Case& c : cases) {
        for (int bank = 0; bank < 8; ++bank)
            rig.w.chkBk[bank]->SetChecked(std::find(c.ticked.begin(), c.ticked.end(), bank) != c.ticked.end());
        EXPECT_EQ(rig.w.Button9->Enabled(), c.enabled) << c.ticked.size();
        EXPECT_EQ(rig.w.Button9->FontColor(), c.enabled ? ui::color::Black : ui::color::Silver);
    }
}

TEST(SerialFlashWindow, SettingsRoundTripThroughTheIniFile) {
    Rig rig;
    rig.w.Show();
    rig.LoadAllBanks();
    rig.w.chkBk[3]->SetChecked(false);
    // Hiding the window writes each bank's path and tick state to the INI file.
    rig.w.Hide();
    platform::IniFile ini(rig.f.app.settings.IniFilePath);
    for (int bank = 0; bank < 8; ++bank) {
        EXPECT_EQ(ini.ReadString(vex::setting::kSerialFlashFileSection, vex::setting::BankFileKey(bank), ""),
                  rig.w.BankPath(bank));
        EXPECT_EQ(ini.ReadString(vex::setting::kSerialFlashFileSection, vex::setting::BankCheckKey(bank), ""),
                  bank == 3 ? "0" : "1");
    }
    // A new program with the same settings restores the rows and can run.
    VexFixture second;
    // The INI is copied into the second fixture's system folder before Start, so its window loads
    // these settings.
    std::filesystem::copy(rig.f.app.settings.IniFilePath, second.systemFolder / "system" / "vexbench.ini",
                          std::filesystem::copy_options::overwrite_existing);
    second.Start();
    vex::TfISP_Form& w = *second.app.fISP_Form;
    w.Show();
    for (int bank = 0; bank < 8; ++bank) {
        EXPECT_EQ(w.ComboBox[bank]->Text(), rig.w.BankPath(bank));
        EXPECT_EQ(w.chkBk[bank]->Checked(), bank != 3);
        EXPECT_TRUE(w.BankLoaded(bank)) << bank;
        // Restored ".bin" files load raw: the length is the file's size.
        EXPECT_EQ(w.Edit[bank]->Text(), "592");
        EXPECT_EQ(w.Code_CheckSum[bank]->Text(), rig.w.Code_CheckSum[bank]->Text());
    }
    EXPECT_TRUE(w.bbTCON->Enabled());
    // The restored ticked banks are all loaded, so the run is ready without any picks.
    EXPECT_EQ(second.app.IspRunReady, 1);
}

TEST(SerialFlashWindow, BankZeroFindsItsBankedSiblings) {
    Rig rig;
    rig.f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(true);
    for (int bank = 0; bank < 3; ++bank) {
        const Bytes data = BankData(bank, 0x123);
        // Writes fw.H00 to fw.H02, each holding 0x123 = 291 bytes as Intel HEX.
        testing_support::WriteBytes(rig.files / ("fw.H0" + std::to_string(bank)), testing_support::IntelHexOf(data));
    }
    rig.w.chkBk[0]->SetChecked(true);
    // Bank 5 has no fw.H05 sibling, so the search unticks it.
    rig.w.chkBk[5]->SetChecked(true);
    rig.Pick(0, (rig.files / "fw.H00").string(), vex::TfISP_Form::kHexFile);
    for (int bank = 0; bank < 8; ++bank) {
        const bool found = bank < 3;
        EXPECT_EQ(rig.w.chkBk[bank]->Checked(), found) << bank;
        EXPECT_EQ(rig.w.BankLoaded(bank), found) << bank;
        EXPECT_EQ(rig.w.Edit[bank]->Text(), found ? "291" : "") << bank;
    }
    EXPECT_EQ(rig.w.ComboBox[2]->Text(), (rig.files / "fw.H02").string());
    // The time label's caption ends in four spaces after the search.
    EXPECT_TRUE(rig.w.LabelTime->Caption().ends_with("    "));
}

TEST(SerialFlashWindow, ExtraBankListKeepsOneItemPerBankFromEight) {
    Rig rig;
    rig.w.chkBk9->SetChecked(true);
    const std::string bank12 = rig.BinFile(12, 0x100);
    const std::string bank9 = rig.BinFile(9, 0x80);
    rig.LoadExtra(12, bank12);
    // ComboBox10 keeps one item per bank from 8. Bank 12 is index 4, and the earlier slots hold "
    // " until loaded.
    EXPECT_EQ(rig.w.ComboBox10->Items(), (Lines{" ", " ", " ", " ", bank12}));
    rig.LoadExtra(9, bank9);
    EXPECT_EQ(rig.w.ComboBox10->Items(), (Lines{" ", bank9, " ", " ", bank12}));
    rig.w.ComboBox10->SetItemIndex(4);
    // Choosing item 4 selects bank 12 in ComboBox9 and shows its length 0x100 as "256".
    rig.w.ComboBox10Change();
    EXPECT_EQ(rig.w.ComboBox9->ItemIndex(), 4);
    EXPECT_EQ(rig.w.Edit9_256->Text(), "256");
    EXPECT_EQ(rig.w.ExtraLength(12), 0x100u);
    // No bank chosen: a message and nothing else.
    rig.w.ComboBox9->SetItemIndex(-1);
    rig.ExpectHint("Please select a bank in Bank8-255 first!");
    rig.w.cmdLdFileClick();
}

TEST(SerialFlashWindow, SpaceRunsOnlyWithTheHotKeyOptionAndIsAlwaysSwallowed) {
    for (const bool hotKey : {false, true}) {
        SCOPED_TRACE(hotKey);
        Rig rig;
        rig.LoadAllBanks();
        for (int bank = 1; bank < 8; ++bank) rig.w.chkBk[bank]->SetChecked(false);
        rig.f.app.fAdvancedSettingForm->UseHotKey->SetChecked(hotKey);
        rig.f.board.pcBus.ClearLog();
        // The key event is accepted in both cases, so the space never reaches another handler.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&rig.w, &space);
        EXPECT_TRUE(space.isAccepted());
        // Without the option the caption stays "Pass", which differs in case from the run's
        // "PASS".
        EXPECT_EQ(rig.w.PassNg->Caption(), hotKey ? "PASS" : "Pass");
        EXPECT_EQ(rig.f.board.pcBus.Transactions().empty(), !hotKey);
    }
}

TEST(SerialFlashWindow, AStartWhileTheRunShowsItsErrorWindowIsIgnored) {
    Rig rig;
    rig.LoadAllBanks();
    rig.w.Show();
    // The same panel setting that the bISPClick test uses to run from the main form.
    rig.f.app.fConfigForm->rgISP->SetItemIndex(2);
    rig.f.app.fAdvancedSettingForm->UseHotKey->SetChecked(true);
    rig.f.board.SetIspAbsent(true);
    size_t during = 0;
    // While the run's error window is open, the three start actions are tried, and none of them
    // may reach the bus.
    rig.f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) {
        rig.f.board.pcBus.ClearLog();
        rig.w.bbTCONClick();
        rig.f.app.fConfigForm->OnHotKey();
        rig.f.app.fMainForm->bISPClick();
        during = rig.f.board.pcBus.Transactions().size();
    });
    rig.Run();
    EXPECT_EQ(during, 0u);
    const auto& calls = rig.f.dialogs.Calls();
    // Only the one error window may be shown, and the run must be inactive afterwards.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const ui::DialogCall& call) { return call.kind == ui::DialogKind::ShowModal; }),
              1);
    EXPECT_FALSE(rig.f.app.IspRunActive);
}

TEST(SerialFlashWindow, TheIspPanelRunsOnlyAfterAShowThatLoadedBanksZeroAndOne) {
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        Rig rig;
        if (loaded) {
            rig.LoadAllBanks();
            for (int bank = 2; bank < 8; ++bank) rig.w.chkBk[bank]->SetChecked(false);
        }
        // Hidden first, so bISPClick must show the window itself.
        rig.w.Hide();
        rig.f.app.fConfigForm->rgISP->SetItemIndex(2);
        rig.f.board.pcBus.ClearLog();
        rig.f.app.fMainForm->bISPClick();
        EXPECT_TRUE(rig.w.Visible());
        // Without loaded banks the window only shows: the caption stays empty and the bus stays
        // idle.
        EXPECT_EQ(rig.w.PassNg->Caption(), loaded ? "PASS" : "");
        EXPECT_EQ(rig.f.board.pcBus.Transactions().empty(), !loaded);
    }
}

}  // namespace
