/*
 * Tests what start-up restores from stored settings and how the connection window then drives the
 * bench, the ISP windows, the USB bridge and the hot key, plus the help lock password. Each test
 * builds a VexFixture, seeds stored values with Seed before Start, because start-up reads them
 * then, and afterwards drives controls directly. It checks three things: the controls, the values
 * stored back, and the simulated board's bridge record. The scripted dialogs' call list also shows
 * every box or modal window shown.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>

#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/TimingControlPage.h"
#include "link/LinkKind.h"
#include "tools/DccPage.h"
#include "tools/DebugMessagePage.h"
#include "tools/GammaPage.h"
#include "tools/HdcpPage.h"
#include "tools/OdPage.h"
#include "tools/PhaseSearchPage.h"
#include "bench/McuResetWindow.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "app/AboutWindow.h"
#include "app/AdvancedSettingsWindow.h"
#include "app/HintWindow.h"
#include "platform/HotKey.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/VexFixture.h"

namespace {

using testing_support::VexFixture;

// The hint window is modal: answer it and keep the text it showed.
void ExpectHint(VexFixture& f, std::string* shown) {
    // The answer has to be queued before the modal window opens, so callers set it up before
    // Start. The callback gets the generic form and casts it to THintForm1 to copy the label text
    // out.
    f.dialogs.AnswerModal(ui::mrOk, [shown](ui::Form& form) {
        *shown = static_cast<vex::THintForm1&>(form).Label1->Caption();
    });
}

// Every seeded value is in range, so each one must land as stored, and start-up must show no box
// at all (the last check).
TEST(StartupRestore, StoredValuesLandInTheControls) {
    VexFixture f;
    f.Seed("Communication Type", 1);
    f.Seed("Isp Type", 2);
    f.Seed("Com Port", 4);
    f.Seed("Baud Rate", 3);
    f.Seed("Auto Search Extend Part", 0);
    f.Seed("Use Hot Key", 5);
    f.Seed("IIC Rate", 7);
    f.Seed("USB Rate", 9);
    f.Start();

    auto& config = *f.app.fConfigForm;
    auto& advanced = *f.app.fAdvancedSettingForm;
    EXPECT_EQ(config.rgCom->ItemIndex(), 1);
    // A stored "Communication Type" of 1 maps to the RS-232 link, which is why the COM port box
    // below is enabled.
    EXPECT_EQ(vex::CommTypeOf(f.app.link.StoredLink()), vex::kCommRs232);
    EXPECT_TRUE(advanced.cbCom_Port->Enabled());
    EXPECT_EQ(config.rgISP->ItemIndex(), 2);
    // A nonzero stored ISP type spends the first ISP click during the restore. With index 0 it
    // stays at 1, as the defaults test shows.
    EXPECT_EQ(config.FirstIspClick, 0) << "the restore consumes the first ISP click";
    EXPECT_FALSE(f.app.fISP_Form->Visible()) << "and opens no ISP window";
    EXPECT_EQ(advanced.cbCom_Port->ItemIndex(), 4);
    EXPECT_EQ(advanced.cbBaud->ItemIndex(), 3);
    EXPECT_FALSE(advanced.CheckBoxAutoSearch->Checked());
    EXPECT_TRUE(advanced.UseHotKey->Checked());
    EXPECT_EQ(advanced.TrackBar1->Position(), 7);
    // A stored "IIC Rate" of 7 gives an edge delay of 80, while the default rate of 2 gives 2.
    EXPECT_EQ(f.app.link.EdgeDelay(), 80u);
    EXPECT_EQ(advanced.TrackBar2->Position(), 9);
    EXPECT_EQ(advanced.Label10->Caption(), "9");
    EXPECT_EQ(config.Caption(), "Configuration v6.4");
    EXPECT_EQ(f.app.fMainForm->Caption(), "Quorvex Bench Desk v6.4");
    EXPECT_EQ(f.app.Form3->Caption(), "MCU Reset");
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

// Start-up makes only the windows it shows or fills; every other window is
// made on first use and must come out as start-up would have left it.
TEST(StartupRestore, OtherWindowsAreMadeOnFirstUseAsStartUpWouldHaveLeftThem) {
    VexFixture f;
    f.Start();
    std::vector<std::string> made;
    // Each slot reports whether its window exists yet. Only the slots at positions 0 and 16 are
    // made by Start.
    for (const ui::LazyFormBase* slot : f.app.WindowSlots()) made.push_back(slot->Made() ? "made" : "-");
    EXPECT_EQ(made, (std::vector<std::string>{"made", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
                                              "-", "-", "made", "-", "-", "-", "-", "-", "-"}));

    vex::TAdjustWindow& bits = *f.app.AdjustWindow;  // made with the main window
    ASSERT_TRUE(f.app.fMainForm.Made());
    // The bit editor is embedded in the control register page's Panel16, so it comes into
    // existence together with the main window.
    EXPECT_EQ(bits.parentWidget(), f.app.fMainForm->controlRegister->Panel16);
    EXPECT_FALSE(bits.isHidden());

    const std::vector<ui::Form*> windows = f.app.Windows();
    ASSERT_EQ(windows.size(), 23u);
    int versioned = 0;
    for (ui::Form* window : windows) {
        const std::string caption = window->Caption();
        // Counts the captions that end in " v6.4". The next check catches a version appended
        // twice.
        versioned += caption.size() > 5 && caption.substr(caption.size() - 5) == " v6.4";
        EXPECT_EQ(caption.find(" v6.4 v6.4"), std::string::npos) << caption;
    }
    // 20 of the 23 windows carry the version suffix.
    EXPECT_EQ(versioned, 20) << "all but the v6.0 edition and the two message boxes";
}

// The connection window is shown again whenever the bench closes; each
// caption keeps one version, on windows made before, between and after.
TEST(StartupRestore, ShowingTheConnectionWindowAgainKeepsOneVersionInEveryCaption) {
    VexFixture f;
    f.Start();
    // get() forces the main window to be made before the connection window is shown again. This
    // way, windows made before and after the repeated shows are both covered.
    f.app.fMainForm.get();
    for (int show = 0; show < 2; ++show) {
        f.app.fConfigForm->Hide();
        f.app.fConfigForm->Show();
    }
    EXPECT_EQ(f.app.fConfigForm->Caption(), "Configuration v6.4");
    EXPECT_EQ(f.app.fMainForm->Caption(), "Quorvex Bench Desk v6.4");
    EXPECT_EQ(f.app.fInfoForm->Caption(), "About v6.4");
    EXPECT_EQ(f.app.Form3->Caption(), "MCU Reset") << "a message box keeps its caption";
}

TEST(StartupRestore, OutOfRangeAndMissingValuesGiveDefaultsThatAreStoredBack) {
    struct Case {
        const char* name;
        uint32_t stored;
        bool seeded;
        uint32_t storedBack;
    };
    // A value that is out of range or never seeded is replaced by its default, and that default is
    // written back. For example, Com Port 13 becomes 0, IIC Rate 11 becomes 2, and a missing Auto
    // Search Extend Part becomes 1.
    const Case cases[] = {
        {"Communication Type", 7, true, 0},
        {"Isp Type", 3, true, 0},
        {"Com Port", 13, true, 0},
        {"Baud Rate", 0xFFFFFFFE, true, 0},
        {"Auto Search Extend Part", 0, false, 1},
        {"Use Hot Key", 0xFFFFFFFE, true, 1},
        {"IIC Rate", 11, true, 2},
        {"USB Rate", 0, false, 2},
    };
    VexFixture f;
    for (const auto& c : cases) {
        if (c.seeded) f.Seed(c.name, c.stored);
    }
    f.Start();
    for (const auto& c : cases) EXPECT_EQ(f.Stored(c.name), c.storedBack) << c.name;

    auto& config = *f.app.fConfigForm;
    auto& advanced = *f.app.fAdvancedSettingForm;
    EXPECT_EQ(config.rgCom->ItemIndex(), 0);
    EXPECT_EQ(config.rgISP->ItemIndex(), 0);
    EXPECT_EQ(config.FirstIspClick, 1) << "index 0 runs no ISP handler";
    // With the IIC link at index 0, no link handler ran, so the COM port box keeps its disabled
    // state.
    EXPECT_FALSE(advanced.cbCom_Port->Enabled()) << "no link handler ran for IIC";
    EXPECT_TRUE(advanced.CheckBoxAutoSearch->Checked());
    EXPECT_EQ(advanced.TrackBar1->Position(), 2);
    EXPECT_EQ(f.app.link.EdgeDelay(), 2u);
    EXPECT_EQ(advanced.TrackBar2->Position(), 2);
}

TEST(StartupRestore, StoredUsbWithoutABridgeReportsNoUsbDevice) {
    VexFixture f;
    // With no bridge present, the USB probe at start shows the modal hint. The stored link is
    // still kept as USB and stored back as 3.
    f.board.usbBridge.SetNoBridge(true);
    f.Seed("Communication Type", 3);
    std::string shown;
    ExpectHint(f, &shown);
    f.Start();
    EXPECT_EQ(shown, "No USB Device");
    EXPECT_EQ(vex::CommTypeOf(f.app.link.StoredLink()), vex::kCommUsb);
    EXPECT_EQ(f.Stored("Communication Type"), 3u);
    EXPECT_TRUE(f.board.usbBridge.RateBytes().empty());
}

TEST(StartupRestore, StoredUsbWithABridgeSendsTheStoredRate) {
    VexFixture f;
    f.Seed("Communication Type", 3);
    f.Seed("USB Rate", 4);
    f.Start();
    ASSERT_FALSE(f.board.usbBridge.RateBytes().empty());
    // A stored "USB Rate" of 4 reaches the bridge as the byte 40.
    EXPECT_EQ(f.board.usbBridge.RateBytes().back(), 40);
    EXPECT_TRUE(f.app.link.BridgeOpen()) << "the rate request opens the kept connection";
}

TEST(StartupRestore, HelpPathDefaultsBesideTheProgramAndFullSpecFlagMustBeExactlyOne) {
    // Only the exact text "1" turns the full-spec flag on; "01" and "yes" both give 0. Each run
    // also checks that the help path defaults beside the program and is written back to the ini
    // file.
    for (const char* flag : {"1", "01", "yes"}) {
        VexFixture f;
        platform::IniFile(f.app.settings.DefaultIniFilePath()).WriteString("Help File Path", "UseFullSpecFlag", flag);
        f.Start();
        EXPECT_EQ(f.app.settings.FullSpecHelp, std::string(flag) == "1" ? 1 : 0) << flag;
        const std::string expected = (f.app.services.programFolder / "BenchDesk Help.chm").string();
        EXPECT_EQ(f.app.fAdvancedSettingForm->Edit1->Text(), expected);
        EXPECT_EQ(f.app.settings.Ini().ReadString("Help File Path", "FilePathName", ""), expected);
    }
}

TEST(StartupRestore, SecondInstanceIsWarnedAndStartsAnyway) {
    for (uint32_t useHotKey : {0u, 1u}) {
        VexFixture f;
        f.Seed("Use Hot Key", useHotKey);
        // The registration held here plays the running first instance. The starting program warns
        // once, and if "Use Hot Key" is 1 it warns again when it cannot take the key. Either way
        // it goes on to show the connection window.
        platform::HotKeyRegistration firstInstance(f.app.services.systemFolder, "vexbench-isp-hotkey-2000");
        ASSERT_TRUE(firstInstance.Register());
        f.Start();
        std::vector<std::string> expected = {"Caution: you have opened this tool!!"};
        if (useHotKey == 1) expected.push_back("ISP Hot Key is failed, you have opened this tool!!");
        EXPECT_EQ(f.dialogs.Messages(), expected);
        EXPECT_TRUE(f.app.fConfigForm->Visible());
    }
}

TEST(ConnectionWindow, ChangingTheLinkClosesTheBenchAndConfigurationReopensItInItsInitialState) {
    VexFixture f;
    f.Seed("Auto Start After ISP", 0);
    f.Start();
    auto& config = *f.app.fConfigForm;
    auto& main = *f.app.fMainForm;
    // The Configuration button opens the bench at a client size of 844 by 565. It also sets the
    // scaler model, crystal and page lists shown below.
    config.ButtonConfiguration->Click();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.ClientWidth(), 844);
    EXPECT_EQ(main.ClientHeight(), 565);
    EXPECT_FALSE(main.debugMessage->chkbAutoStart->Checked()) << "a stored 0 leaves it unchecked";
    EXPECT_EQ(f.app.link.ScalerType(), 9);
    EXPECT_EQ(main.controlRegister->ComboBox1->ItemIndex(), 9);
    EXPECT_EQ(main.controlRegister->BoxScalerCrystal->ItemIndex(), 2);
    EXPECT_EQ(main.controlRegister->PageSelect->ItemCount(), 17);
    EXPECT_EQ(main.controlRegister->PageSelect->ItemIndex(), 0);
    EXPECT_EQ(f.app.fMainForm->controlRegister->ModelSlot, 10);
    EXPECT_EQ(main.dcc->Grid_6605H_Page0->Cells(16, 0), "F");
    EXPECT_EQ(main.dcc->Grid_6605H_Page0->Cells(0, 11), "A");
    EXPECT_FALSE(f.app.AdjustWindow->CBit(7)->Enabled());

    // Index 2 is the DDC/CI link. Changing the link hides the bench and stores 2 at once.
    config.rgCom->SetItemIndex(2);
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(vex::CommTypeOf(f.app.link.StoredLink()), vex::kCommDdcci);
    EXPECT_EQ(f.Stored("Communication Type"), 2u);

    // Removing the stored value and reopening proves the bench re-reads its settings: this time
    // the missing value checks the auto-start box.
    f.Seed("Auto Start After ISP", vex::kMissingSetting);
    config.ButtonConfiguration->Click();
    EXPECT_TRUE(main.Visible());
    EXPECT_TRUE(main.debugMessage->chkbAutoStart->Checked()) << "a missing value checks the box";
}

TEST(ConnectionWindow, IspTypeClicksOpenTheChosenWindowOnceTheFirstClickIsUsed) {
    VexFixture f;
    f.Seed("Isp Type", 1);
    f.Start();
    auto& config = *f.app.fConfigForm;
    // The restore of stored ISP type 1 already used the first click. So selecting index 0 opens
    // the serial flash window, and selecting 1 swaps it for the second ISP window.
    config.rgISP->SetItemIndex(0);
    EXPECT_TRUE(f.app.Sflash->Visible());
    config.rgISP->SetItemIndex(1);
    EXPECT_FALSE(f.app.Sflash->Visible());
    EXPECT_TRUE(f.app.fISP2_Form->Visible());
    EXPECT_EQ(f.Stored("Isp Type"), 1u);
}

TEST(ConnectionWindow, DeviceChangeCodeSevenReopensTheBridgeOnAnyLink) {
    VexFixture f;
    f.Start();
    // Code 0x8000 leaves the bridge closed, while code 7 opens it even though the link is still
    // the default IIC.
    f.app.fConfigForm->OnDeviceChange(0x8000);
    EXPECT_FALSE(f.app.link.BridgeOpen());
    f.app.fConfigForm->OnDeviceChange(7);
    EXPECT_TRUE(f.app.link.BridgeOpen());
}

TEST(ConnectionWindow, SendUsbRateOnlyOnTheUsbLink) {
    VexFixture f;
    f.Start();
    // On the default link no rate byte is sent. After switching to index 3 (USB), exactly one
    // byte, 30, reaches the bridge.
    f.app.fConfigForm->SendUsbRate(30);
    EXPECT_TRUE(f.board.usbBridge.RateBytes().empty());
    f.app.fConfigForm->rgCom->SetItemIndex(3);
    f.app.fConfigForm->SendUsbRate(30);
    ASSERT_EQ(f.board.usbBridge.RateBytes().size(), 1u);
    EXPECT_EQ(f.board.usbBridge.RateBytes()[0], 30);
}

TEST(ConnectionWindow, HotKeyBringsTheConnectionWindowForwardOnlyWhenEnabledInTheAdvancedWindow) {
    for (bool enabled : {false, true}) {
        VexFixture f;
        f.Seed("Use Hot Key", enabled ? 1 : 0);
        f.Start();
        // A window that the hot key does not run holds the focus first.
        f.app.fAdvancedSettingForm->Show();
        f.app.fAdvancedSettingForm->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), f.app.fAdvancedSettingForm.get());

        // The connection window is brought forward only when "Use Hot Key" is 1, and the hot key
        // shows no box in either case.
        f.app.fConfigForm->OnHotKey();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow() == f.app.fConfigForm.get(), enabled) << enabled;
        EXPECT_TRUE(f.dialogs.Calls().empty());
    }
}

TEST(ConnectionWindow, BridgeArrivalReopensTheConnectionAndACallStillQueuedAtTheEndIsDropped) {
    {
        VexFixture f;
        f.Start();
        ASSERT_FALSE(f.app.link.BridgeOpen());
        // The USB layer reports from its own thread; the window acts once the
        // user-interface thread gets to the queued call.
        f.board.usbBridge.Plug();
        QApplication::processEvents();
        EXPECT_TRUE(f.app.link.BridgeOpen());
        // This unplug queues a call that is still pending when the fixture is destroyed at the end
        // of the block.
        f.board.usbBridge.Unplug();
    }
    // The program has ended with the unplug's call still queued: it must find
    // nothing to act on.
    QApplication::processEvents();
}

TEST(ConnectionWindow, CloseSendsTheRateFreesTheBridgeAndTheHotKeyAndDestroyRemovesTheDump) {
    VexFixture f;
    f.Seed("Communication Type", 3);
    f.Start();
    ASSERT_TRUE(f.app.link.BridgeOpen());
    const auto dump = f.app.services.systemFolder / "ReadAllRegister.txt";
    // A dump file stands in the system folder, so that shutdown has something to remove.
    std::ofstream(dump) << "00\r\n";

    // Closing sends the rate byte 20, closes the kept connection and frees the hot key
    // registration for another instance.
    f.app.fConfigForm->Close();
    EXPECT_FALSE(f.app.fConfigForm->Visible());
    EXPECT_EQ(f.board.usbBridge.RateBytes().back(), 20);
    EXPECT_FALSE(f.app.link.BridgeOpen());
    platform::HotKeyRegistration next(f.app.services.systemFolder, "vexbench-isp-hotkey-2000");
    EXPECT_TRUE(next.Register()) << "the hot key is free for the next instance";

    f.app.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(dump));
    // A FIFO in the dump's place is neither waited on nor removed.
    testing_support::MakeFifo(dump);
    // A second shutdown finds a FIFO in the dump's place. It must neither block opening it nor
    // delete it.
    f.app.Shutdown();
    EXPECT_TRUE(std::filesystem::is_fifo(dump));
}

}  // namespace

namespace {

TEST(HelpLockPassword, IsAFourDigitSettingWithItsDefault) {
    struct Case {
        const char* stored;  // nullptr: no entry
        const char* expected;
    };
    // Only exactly four digits are kept. A missing entry, an empty string, a non-digit or five
    // digits each fall back to "8591".
    const Case cases[] = {{nullptr, "8591"}, {"1234", "1234"}, {"", "8591"}, {"12a4", "8591"}, {"12345", "8591"}};
    for (const auto& c : cases) {
        testing_support::VexFixture f;
        // The entry is written straight into the default ini file. HelpLockPassword reads it
        // without Start being called.
        if (c.stored) platform::IniFile(f.app.settings.DefaultIniFilePath()).WriteString("Help Lock", "Password", c.stored);
        EXPECT_EQ(f.app.HelpLockPassword(), c.expected) << (c.stored ? c.stored : "(none)");
    }
}

}  // namespace
