// The main window's frame on the simulated board: what construction sets up,
// the tab switch, the key preview, the tool buttons, the "ISP" panel and
// closing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QAccessible>
#include <QApplication>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include <QAction>
#include <chrono>
#include <optional>

#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "app/AdvancedSettingsWindow.h"
#include "app/AboutWindow.h"
#include "link/LinkKind.h"
#include "link/ScalerModels.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"
#include "ui/UserInput.h"

namespace {

using testing_support::MainWindowBench;
using testing_support::VexFixture;
using vex::TfMainForm;

// Checks what construction leaves in place: hex headers on both register grids, the gamma and OD
// grid labels, the tool bar's order, hints and accessible names, and the bench's starting state
// for crystals, page mask, read and compare flags and timers.
TEST(MainWindowConstruction, GridHeadersToolBarAndBenchValues) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // digits[i - 1] turns grid index i (1..16) into one hex digit. Column headers put it after "x"
    // and row headers before it, so column 1 reads "x0", column 16 reads "xF" and row 11 reads
    // "Ax".
    const char digits[] = "0123456789ABCDEF";
    for (ui::StringGrid* grid : {main.controlRegister->sgCR, main.iicDevice->sgIIC}) {
        for (int i = 1; i <= 16; ++i) {
            EXPECT_EQ(grid->Cells(i, 0), std::string("x") + digits[i - 1]);
            EXPECT_EQ(grid->Cells(0, i), digits[i - 1] + std::string("x"));
        }
    }
    // The gamma grid's first column numbers rows 1..256 as 0..255. Its three value columns are
    // headed R, G and B, which are checked here as one joined string.
    EXPECT_EQ(main.gamma->GT_Grid->Cells(0, 1), "0");
    EXPECT_EQ(main.gamma->GT_Grid->Cells(0, 256), "255");
    EXPECT_EQ(main.gamma->GT_Grid->Cells(1, 0) + main.gamma->GT_Grid->Cells(2, 0) + main.gamma->GT_Grid->Cells(3, 0), "RGB");
    // Written when the window is shown.
    EXPECT_EQ(main.od->ODGrid->Cells(1, 0), "0");
    // Only the ends are checked: row 32's label is 248, while the 33rd column and the 33rd row are
    // both labelled 255.
    EXPECT_EQ(main.od->ODGrid->Cells(0, 32), "248");
    EXPECT_EQ(main.od->ODGrid->Cells(33, 0), "255");
    EXPECT_EQ(main.od->ODGrid->Cells(0, 33), "255");

    // order lists the buttons in the tool bar's action order. hints holds each button's expected
    // tooltip at the same index, and three of the buttons carry no tooltip.
    const std::vector<ui::Button*> order{main.tlOpen,      main.tlSave,      main.ToolButton3, main.ToolButton5,
                                         main.ToolButton6, main.ToolButton1, main.ToolButton4};
    const std::vector<std::string> hints{"Open File", "Save File", "Config", "", "", "", "About"};
    const auto actions = main.ToolBar1->actions();
    // The size is asserted first so that the index loop below stays inside actions.
    // widgetForAction maps each action back to the button it hosts, which proves both the
    // membership and the order.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(main.ToolBar1->widgetForAction(actions[static_cast<qsizetype>(i)]), order[i]) << i;
        EXPECT_EQ(order[i]->toolTip().toStdString(), hints[i]) << i;
    }

    // Screen readers find every tool-bar button and the "ISP" panel by name.
    for (ui::Button* button : order) EXPECT_FALSE(button->accessibleName().isEmpty());
    EXPECT_EQ(main.ToolButton3->accessibleName().toStdString(), "Config");
    EXPECT_EQ(main.bISP->accessibleName().toStdString(), "ISP");

    // The bench starts with each model's own crystal, page 0's mask and no
    // Read done yet.
    const auto& crystals = f.Main().controlRegister->CrystalIndexByType;
    // A model's slot is taken as its offset into ScalerModelTable's data. CrystalIndexByType must
    // therefore follow the table's row order, one entry per row.
    for (const vex::ScalerModelRow& model : vex::ScalerModelTable()) {
        EXPECT_EQ(crystals[static_cast<size_t>(&model - vex::ScalerModelTable().data())], model.crystal)
            << model.name;
    }
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u);
    // A pending first read together with no active compare is the state before any Read or compare
    // has run.
    EXPECT_EQ(main.controlRegister->FirstReadPending, 1);
    EXPECT_EQ(main.controlRegister->CompareActive, 0);
    EXPECT_TRUE(main.od->InputCorrect->Checked());
    EXPECT_EQ(main.od->InputCorrection, 1) << "the box's handler ran";
    EXPECT_FALSE(main.controlRegister->CheckBoxDisableReadAll->Checked());
    // Timer3 is already running once construction ends; nothing in this test starts it.
    EXPECT_TRUE(main.Timer3.Running());
}

// The stored "Gamma Type" picks the combo item. A missing value or one past the list (7) leaves no
// item selected (-1), while 0 and 1 select themselves.
TEST(MainWindowConstruction, GammaTypeComesFromTheRegistry) {
    struct Case {
        std::optional<uint32_t> stored;
        int itemIndex;
    };
    const Case cases[] = {{std::nullopt, -1}, {0, 0}, {1, 1}, {7, -1}};
    for (const auto& c : cases) {
        // A fresh fixture is built for each case because the value is read while the windows are
        // created. Seed must therefore come before CreateWindows.
        VexFixture f;
        if (c.stored) f.Seed("Gamma Type", *c.stored);
        f.app.CreateWindows();
        // In the missing case the failure message prints kMissingSetting in place of a stored
        // value.
        EXPECT_EQ(f.app.fMainForm->gamma->GTTypeCombox->ItemIndex(), c.itemIndex) << c.stored.value_or(vex::kMissingSetting);
    }
}

// ---- tab switch ----

struct TabEntry {
    // Index of the tab to pick, from TfMainForm's kTab constants.
    int tab;
    int width;  // 0: wider than 812, as the tab's controls need
    int height;
    // Position the advanced-settings track bar must show after the switch.
    int usbRate;
    // Whether DebugPageActive must read 1 after the switch.
    bool debugPage;
};

// Walks every tab once, starting from the control register tab that the bench shows first. Each
// step checks the tab indices, the client size, the rate on the track bar, the debug flag and
// which tool buttons are enabled.
TEST(MainWindowTabSwitch, EveryTabSetsTheStateTheRateAndTheSize) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // The IIC device tab reads "USB IICPage Rate" (4) and every other tab reads "USB Rate" (7), as
    // the walk's usbRate column shows.
    f.Seed("USB IICPage Rate", 4);
    f.Seed("USB Rate", 7);
    const TabEntry walk[] = {
        {TfMainForm::kTabIicDevice, 848, 704, 4, false},     {TfMainForm::kTabTimingControl, 812, 566, 7, false},
        {TfMainForm::kTabOsd, 812, 566, 7, false},           {TfMainForm::kTabDcc, 812, 566, 7, false},
        {TfMainForm::kTabDither, 0, 566, 7, false},          {TfMainForm::kTabGamma, 0, 566, 7, false},
        {TfMainForm::kTabDebugMessage, 812, 626, 7, true},   {TfMainForm::kTabPhaseSearch, 848, 704, 7, false},
        {TfMainForm::kTabOd, 948, 705, 7, false},            {TfMainForm::kTabHdcp, 948, 705, 7, false},
        {TfMainForm::kTabControlRegister, 844, 565, 7, false},
    };
    // PrevTabIndex must hold the tab left behind. The first step leaves the control register tab,
    // and the walk also ends there.
    int previous = TfMainForm::kTabControlRegister;
    for (const auto& step : walk) {
        SCOPED_TRACE(main.sgTC->Page(step.tab)->Caption());
        f.PickTab(step.tab);
        ASSERT_EQ(main.sgTC->ActivePageIndex(), step.tab);
        EXPECT_EQ(f.Main().TabIndex, step.tab);
        EXPECT_EQ(f.Main().PrevTabIndex, previous);
        if (step.width == 0) {
            // The tab's right column reaches past 812 pixels: the window
            // grows to hold it, and no further.
            const QWidget& page = *main.sgTC->ActivePage();
            // right becomes the largest x of any visible direct child's top-right corner, mapped
            // into the main window's coordinates. The width must then land between right + 1 and
            // right + 15.
            int right = 0;
            for (const QWidget* control : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!control->isHidden()) right = std::max(right, page.mapTo(&main, control->geometry().topRight()).x());
            EXPECT_GT(main.ClientWidth(), 812);
            EXPECT_GT(main.ClientWidth(), right);
            EXPECT_LT(main.ClientWidth(), right + 16);
        } else {
            EXPECT_EQ(main.ClientWidth(), step.width);
        }
        EXPECT_EQ(main.ClientHeight(), step.height);
        EXPECT_EQ(f.app.fAdvancedSettingForm->TrackBar2->Position(), step.usbRate);
        EXPECT_EQ(f.Main().DebugPageActive, step.debugPage ? 1 : 0);
        // Open and Save are enabled only on tabs whose index is at or below kTabIicDevice, so this
        // relies on the order of the tab constants.
        const bool fileTab = step.tab <= TfMainForm::kTabIicDevice;
        EXPECT_EQ(main.tlOpen->Enabled(), fileTab);
        EXPECT_EQ(main.tlSave->Enabled(), fileTab);
        previous = step.tab;
    }
    // Switching tabs only reads the stored rates. Both values come out unchanged after all eleven
    // switches.
    EXPECT_EQ(f.Stored("USB IICPage Rate"), 4u);
    EXPECT_EQ(f.Stored("USB Rate"), 7u);
    // On the bench's default link no tab switch puts any transaction on the bus.
    EXPECT_TRUE(f.Transactions().empty());
}

// With the disable-read-all box checked, the control register tab is 592 pixels high instead of
// 565, and the load, read and compare controls are enabled.
TEST(MainWindowTabSwitch, ControlRegisterWithReadAllIsTallerAndEnablesTheGroup) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    main.controlRegister->CheckBoxDisableReadAll->SetChecked(true);
    // Leaving the tab first makes the return to the control register tab a real change of tab.
    f.PickTab(TfMainForm::kTabTimingControl);
    f.PickTab(TfMainForm::kTabControlRegister);
    EXPECT_EQ(main.ClientWidth(), 844);
    EXPECT_EQ(main.ClientHeight(), 592);
    EXPECT_TRUE(main.controlRegister->LoadCompareFile->Enabled());
    EXPECT_TRUE(main.controlRegister->ReadAll->Enabled());
    EXPECT_TRUE(main.controlRegister->CompareAll->Enabled());
}

// With both stored rates deleted, the IIC device tab defaults to 6 and the other tabs to 2. The
// track bar's change then stores its position under the name of the tab being shown.
TEST(MainWindowTabSwitch, MissingRatesGiveEachTabsDefaultWhichTheTrackBarStoresUnderThatTab) {
    MainWindowBench f;
    auto& rate = *f.app.fAdvancedSettingForm->TrackBar2;
    // Starting at 0 makes both defaults (6 and 2) real moves of the track bar, so its change
    // handler runs each time.
    rate.SetPosition(0);
    f.app.registry.DeleteValue(vex::SettingsStore::kKey, "USB IICPage Rate");
    f.app.registry.DeleteValue(vex::SettingsStore::kKey, "USB Rate");

    f.PickTab(TfMainForm::kTabIicDevice);
    EXPECT_EQ(rate.Position(), 6);
    EXPECT_EQ(f.Stored("USB IICPage Rate"), 6u) << "the tab index is set before the rate moves the track bar";
    // Only the name belonging to the current tab is written, so "USB Rate" is still missing after
    // the IIC device switch.
    EXPECT_EQ(f.Stored("USB Rate"), vex::kMissingSetting);

    f.PickTab(TfMainForm::kTabTimingControl);
    EXPECT_EQ(rate.Position(), 2);
    EXPECT_EQ(f.Stored("USB Rate"), 2u);
    EXPECT_EQ(f.Stored("USB IICPage Rate"), 6u);
}

// On the USB link the chosen tab's rate reaches the bridge as one byte. Rate 5 on the IIC device
// tab gives 50, and rate 3 on the control register tab gives 30.
TEST(MainWindowTabSwitch, OnTheUsbLinkEachTabsRateReachesTheBridge) {
    MainWindowBench f;
    // ButtonConfigurationClick applies the USB choice made just before, so that the bridge is the
    // live link.
    f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommUsb);
    f.app.fConfigForm->ButtonConfigurationClick();
    f.Seed("USB IICPage Rate", 5);
    f.Seed("USB Rate", 3);

    f.PickTab(TfMainForm::kTabIicDevice);
    // The assert keeps back() from being called on an empty list.
    ASSERT_FALSE(f.board.usbBridge.RateBytes().empty());
    EXPECT_EQ(f.board.usbBridge.RateBytes().back(), 50);
    f.PickTab(TfMainForm::kTabControlRegister);
    EXPECT_EQ(f.board.usbBridge.RateBytes().back(), 30);
}

// Opening the debug message tab loads four stored options into its two boxes and two lists. When
// opening flips the clear box, the box's handler stores the new state.
TEST(MainWindowTabSwitch, DebugMessageTabLoadsItsOptionsAndChangedBoxesStoreTheirState) {
    struct Case {
        std::optional<uint32_t> clearEnable, clearRows, stopEnable, stopMinutes;
        bool clearChecked;
        int rowsIndex;
        bool stopChecked;
        int minutesIndex;
    };
    const Case cases[] = {
        {0, 3, 0, 4, false, 3, false, 4},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 1, true, 0},  // -2 is not 0
        {5, 5, 0, 8, true, 5, false, 8},
    };
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // Missing values are deleted rather than written, so the tab must fall back to its own
    // defaults.
    auto seed = [&](const char* name, std::optional<uint32_t> value) {
        if (value) {
            f.Seed(name, *value);
        } else {
            f.app.registry.DeleteValue(vex::SettingsStore::kKey, name);
        }
    };
    for (const auto& c : cases) {
        // Returning to the control register tab first makes each pick of the debug message tab a
        // fresh switch, which reloads the options.
        f.PickTab(TfMainForm::kTabControlRegister);
        seed("Auto clear items Enable", c.clearEnable);
        seed("Auto clear items Selection", c.clearRows);
        seed("Auto stop minutes Enable", c.stopEnable);
        seed("Auto stop minutes Selection", c.stopMinutes);
        // clearChanges is taken before the switch because the enable value is stored only when the
        // box's state actually flips.
        const bool clearChanges = main.debugMessage->CheckBox1->Checked() != c.clearChecked;

        f.PickTab(TfMainForm::kTabDebugMessage);
        EXPECT_EQ(main.debugMessage->CheckBox1->Checked(), c.clearChecked);
        EXPECT_EQ(main.debugMessage->ComboBox2->ItemIndex(), c.rowsIndex);
        EXPECT_EQ(main.debugMessage->CheckBox2->Checked(), c.stopChecked);
        EXPECT_EQ(main.debugMessage->ComboBox3->ItemIndex(), c.minutesIndex);
        if (clearChanges) {
            EXPECT_EQ(f.Stored("Auto clear items Enable"), c.clearChecked ? 1u : 0u);
        }
    }
}

// ---- tool buttons, keys, closing ----

TEST(MainWindowButtonsLock, ToolButton5LocksAndUnlocksStopRunAndRead) {
    // Each click of ToolButton5 toggles ButtonsLocked (1, 0, 1). Stop, Run and Read are enabled
    // exactly when the count reads 0.
    MainWindowBench f;
    TfMainForm& main = f.Main();
    const std::vector<ui::Button*> locked{main.controlRegister->bbStop, main.controlRegister->bbRun, main.controlRegister->bbRead};
    for (int locks : {1, 0, 1}) {
        main.ToolButton5->Click();
        EXPECT_EQ(f.Main().controlRegister->ButtonsLocked, locks);
        for (ui::Button* button : locked) EXPECT_EQ(button->Enabled(), locks == 0) << button->Caption();
    }
}

// F5 and F8 reach the MCU even while the buttons are locked. The window acts on each key first,
// and the key still arrives at the grid afterwards.
TEST(MainWindowKeys, F5AndF8ActOverTheLiveLinkEvenWhileLockedAndReachTheControlAfterwards) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // Locking first shows that the keys bypass the button lock.
    main.ToolButton5->Click();
    std::vector<std::pair<int, size_t>> gridSaw;  // key, bus transactions by then
    // The grid's key handler records each key together with the number of bus transactions logged
    // when it arrived.
    main.controlRegister->sgCR->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { gridSaw.emplace_back(key, f.Transactions().size()); };

    struct KeyCase {
        int qtKey;
        const char* transaction;
        bool halted;
    };
    // F5 is expected to leave the MCU halted and F8 to leave it running. Their transactions differ
    // only in the last data byte.
    const KeyCase cases[] = {{Qt::Key_F5, "S @6A+ 80+ 01+ P", true}, {Qt::Key_F8, "S @6A+ 80+ 00+ P", false}};
    for (const auto& c : cases) {
        // A passed check before each key sets LinkChecked. F5 leaves it set, and F8's run clears
        // it.
        ASSERT_EQ(f.app.link.McuStopAndCheck(vex::LinkOf(vex::kCommIic)), 1);
        f.ClearLogs();
        gridSaw.clear();
        // Disarming first means NoticeArmed afterwards shows whether the key itself armed the
        // notice.
        f.app.link.DisarmNotice();
        f.Press(c.qtKey);
        EXPECT_EQ(f.Transactions(), std::vector<std::string>{c.transaction});
        EXPECT_EQ(f.board.mcu.Halted(), c.halted);
        EXPECT_FALSE(f.app.link.NoticeArmed()) << "keys arm no USB notice";
        EXPECT_EQ(f.app.link.LinkChecked(), c.halted) << "run ends the link check";
        ASSERT_EQ(gridSaw.size(), 1u) << "the key is not consumed";
        // Exactly one transaction is already logged when the grid sees the key, so the window's
        // preview acted before the grid.
        EXPECT_EQ(gridSaw[0].second, 1u) << "the window saw the key first";
    }
}

// F6 reads the page into the grid even while the buttons are locked, and the Read button stays
// disabled until ToolButton5 unlocks it again.
TEST(MainWindowKeys, F6ReadsWhileLockedAndLeavesReadLocked) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    main.ToolButton5->Click();
    f.Press(Qt::Key_F6);
    // The grid's cells must equal the hex text of the scaler's current register view.
    EXPECT_EQ(f.GridCells(), f.HexCells(f.ScalerView()));
    EXPECT_EQ(main.controlRegister->lbStatus->Caption(), "  O.K.");
    EXPECT_FALSE(main.controlRegister->bbRead->Enabled());
    main.ToolButton5->Click();
    EXPECT_TRUE(main.controlRegister->bbRead->Enabled());
}

// An F6 that is still queued when Read starts must not start a nested read. The writes to register
// 0x52 after the mark are counted, and one page read accounts for exactly two of them.
TEST(MainWindowKeys, AnF6QueuedDuringAReadStartsNoSecondReadInsideIt) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // mark is taken before the key is posted, so the startup writes are left out of the count.
    const size_t mark = f.board.scaler.Writes().size();
    // The key waits in the queue; the Read lets the window repaint twice.
    QCoreApplication::postEvent(main.controlRegister->sgCR,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier));
    main.controlRegister->bbRead->Click();
    // This flushes whatever is still queued, so the count covers everything the key could cause.
    QCoreApplication::processEvents();

    const auto& writes = f.board.scaler.Writes();
    const auto readBitWrites = std::count_if(writes.begin() + static_cast<long>(mark), writes.end(),
                                             [](const auto& write) { return write.first == 0x52; });
    EXPECT_EQ(readBitWrites, 2) << "one page read: the read bit set and restored once";
    EXPECT_EQ(main.controlRegister->lbStatus->Caption(), "  O.K.");
    EXPECT_TRUE(main.controlRegister->bbRead->Enabled());
}

// On the debug message tab, F5, F6 and F8 sent to the main window give no bus traffic, no status
// text and no halt request.
TEST(MainWindowKeys, OnTheDebugMessageTabTheKeysDoNothing) {
    MainWindowBench f;
    f.PickTab(TfMainForm::kTabDebugMessage);
    f.ClearLogs();
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8}) ui::SendKey(f.Main(), key);
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "");
    EXPECT_TRUE(f.board.mcu.HaltRequests().empty());
}

class MainWindowStopRun : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, MainWindowStopRun, ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommUsb),
                         testing_support::LinkName);

// Stop and Run use the link picked in the connection window. The stored comm type is set to a
// different link (RS-232 when IIC is picked, IIC otherwise) to prove it is ignored.
TEST_P(MainWindowStopRun, ButtonsUseTheConnectionWindowsLinkNotTheStoredOne) {
    MainWindowBench f;
    f.app.fConfigForm->rgCom->SetItemIndex(GetParam());
    vex::SetCommType(f.app.link, GetParam() == vex::kCommIic ? vex::kCommRs232 : vex::kCommIic);
    // A passed check is set up first, so that Run clearing LinkChecked can be seen.
    ASSERT_EQ(f.app.link.McuStopAndCheck(vex::LinkOf(vex::kCommIic)), 1);
    f.ClearLogs();
    const size_t before = f.board.mcu.HaltRequests().size();

    f.app.link.DisarmNotice();
    f.Main().controlRegister->bbStop->Click();
    // Stop arms the USB notice on every link tested here.
    EXPECT_TRUE(f.app.link.NoticeArmed());
    f.Main().controlRegister->bbRun->Click();
    if (GetParam() == vex::kCommRs232) {
        // RS-232 frames arrive asynchronously, so the test waits up to two seconds for both the
        // Stop and the Run frame.
        ASSERT_TRUE(f.board.serialPeer.WaitForFrames(2, std::chrono::seconds(2)));
    }

    const auto requests = f.board.mcu.HaltRequests();
    // Only the halt requests after before are compared: true for Stop, then false for Run.
    EXPECT_EQ(std::vector<bool>(requests.begin() + static_cast<long>(before), requests.end()),
              (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.app.link.LinkChecked());
    // Only the picked link carries traffic: two serial frames on RS-232, and bridge blocks only on
    // USB.
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames().size(), GetParam() == vex::kCommRs232 ? 2u : 0u);
    EXPECT_EQ(f.board.usbBridge.OutBlocks().empty(), GetParam() != vex::kCommUsb);
}

// Stop and Run, by button and by key, on a link that does not deliver them
// (a printer port without a board or whose device went, an unplugged
// bridge, a serial port that does not open): the status says "  Write
// failed" where an earlier "  O.K." stood, and "  O.K." once the link
// delivers again. A key on another tab tells it in a message.
TEST(MainWindowStopRun, ACommandTheLinkDoesNotDeliverIsTold) {
    using testing_support::LinkFault;
    struct Case {
        int link;
        LinkFault fault;
    };
    // Two IIC faults (silent and gone), then a gone USB link and a gone RS-232 link.
    const Case cases[] = {{vex::kCommIic, LinkFault::Silent},
                          {vex::kCommIic, LinkFault::Gone},
                          {vex::kCommUsb, LinkFault::Gone},
                          {vex::kCommRs232, LinkFault::Gone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::CommName(c.link) + " " + testing_support::LinkFaultName(c.fault));
        MainWindowBench f;
        vex::ControlRegisterPage& page = *f.Main().controlRegister;
        f.app.fConfigForm->rgCom->SetItemIndex(c.link);
        // The connection window and the stored type are set to the same link, so the first Stop
        // below goes over a working link.
        vex::SetCommType(f.app.link, c.link);
        // This first Stop over the working link shows "  O.K.", which the later failures must
        // replace.
        page.bbStop->Click();
        EXPECT_EQ(page.lbStatus->Caption(), "  O.K.");

        testing_support::StrikeLinkFault(f.board, c.link, c.fault);
        if (c.link == vex::kCommRs232) f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1);
        const std::vector<std::function<void()>> commands = {[&] { page.bbStop->Click(); },
                                                             [&] { page.bbRun->Click(); },
                                                             [&] { f.Press(Qt::Key_F5); },
                                                             [&] { f.Press(Qt::Key_F8); }};
        for (const auto& command : commands) {
            // The status is reset to "  O.K." before each command, so each command must write the
            // failure itself.
            page.lbStatus->SetCaption("  O.K.");
            command();
            EXPECT_EQ(page.lbStatus->Caption(), "  Write failed");
        }

        // Away from the control register tab the keys report failure in a message instead of the
        // status label, so the dialog log is cleared first.
        f.PickTab(TfMainForm::kTabTimingControl);
        f.dialogs.ClearCalls();
        ui::SendKey(f.Main(), Qt::Key_F5);
        ui::SendKey(f.Main(), Qt::Key_F8);
        // Beside the serial port's own box.
        const std::vector<std::string> messages = f.dialogs.Messages();
        // The messages are counted rather than compared as a whole list, since other messages may
        // also be shown; each text must appear exactly once.
        const auto told = [&messages](const std::string& text) {
            return std::count(messages.begin(), messages.end(), text);
        };
        EXPECT_EQ(told("Stop (F5): the halt command was not delivered; the MCU may still run."), 1);
        EXPECT_EQ(told("Run (F8): the run command was not delivered; the MCU may still be halted."), 1);
    }
}

// ToolButton6 and the window's close both hide the main window and clear DebugPageActive. The
// connection window stays visible, and neither one causes bus traffic.
TEST(MainWindowClose, ToolButton6AndTheCloseBoxHideTheWindowAndEndTheDebugPage) {
    for (bool closeBox : {false, true}) {
        MainWindowBench f;
        TfMainForm& main = f.Main();
        ASSERT_TRUE(main.Visible());
        f.PickTab(TfMainForm::kTabDebugMessage);
        ASSERT_EQ(f.Main().DebugPageActive, 1);
        if (closeBox) {
            main.close();
        } else {
            main.ToolButton6->Click();
        }
        EXPECT_FALSE(main.Visible()) << closeBox;
        EXPECT_EQ(f.Main().DebugPageActive, 0);
        EXPECT_TRUE(f.app.fConfigForm->Visible()) << "only the connection window ends the program";
        EXPECT_TRUE(f.Transactions().empty());
    }
}

// Config shows the connection window even after it was hidden, and About shows the info window,
// which starts hidden.
TEST(MainWindowToolButtons, ConfigAndAboutShowTheirWindows) {
    MainWindowBench f;
    f.app.fConfigForm->Hide();
    f.Main().ToolButton3->Click();
    EXPECT_TRUE(f.app.fConfigForm->Visible());
    ASSERT_FALSE(f.app.fInfoForm->Visible());
    f.Main().ToolButton4->Click();
    EXPECT_TRUE(f.app.fInfoForm->Visible());
}

// The ISP panel shows the window chosen in the connection window's ISP list (index 0, the serial
// flash window). A run starts only when that window's show handler marks it ready.
TEST(MainWindowIspPanel, ShowsTheChosenWindowAndRunsItOnlyWhenItIsReady) {
    for (bool ready : {false, true}) {
        MainWindowBench f;
        TfMainForm& main = f.Main();
        ASSERT_EQ(f.app.fConfigForm->rgISP->ItemIndex(), 0);
        // The window's show handler tells when its run button is enabled.
        if (ready) f.app.Sflash->OnShow = [&f] { f.app.IspRunReady = 1; };
        // IspRunReady is set to 1 beforehand. In the not-ready pass it still ends at 0, so a
        // leftover value does not start a run.
        f.app.IspRunReady = 1;

        // The run the ready window starts, on a board without a KSX7310,
        // reports its failure in the error window.
        std::string reported;
        // The modal error window is answered with OK, and the hint message is captured at that
        // moment. An empty reported value means no run was reported.
        if (ready) f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) { reported = f.app.HintMessage; });
        main.bISPMouseDown();
        // Mouse down draws the panel pressed with bevel width 1; mouse up restores width 2 with no
        // inner bevel.
        EXPECT_EQ(main.bISP->BevelWidth(), 1);
        main.bISPClick();
        EXPECT_EQ(reported.empty(), !ready) << reported;
        EXPECT_TRUE(f.app.Sflash->Visible());
        EXPECT_EQ(f.app.IspRunReady, ready ? 1 : 0);
        // The run starts with the panel drawn unpressed.
        EXPECT_EQ(main.bISP->BevelInner(), ready ? ui::Bevel::None : ui::Bevel::Lowered) << ready;
        main.bISPMouseUp();
        EXPECT_EQ(main.bISP->BevelWidth(), 2);
        EXPECT_EQ(main.bISP->BevelInner(), ui::Bevel::None);
    }
}

// "Advanced Settings" and "ISP" as a keyboard or screen-reader user meets
// them: Tab reaches each, Qt's accessible interface has it as a focusable
// push button named by its caption with a press action, and Space (drawn
// pressed while held), Enter and the press action each click it once.
TEST(MainWindowIspPanel, AdvancedSettingsAndIspAreButtonsForTheKeyboardAndScreenReaders) {
    MainWindowBench f;
    // window hosts panel. opened tells whether the panel's target window is showing, and close
    // hides that target again.
    struct Case {
        ui::Form* window;
        ui::Panel* panel;
        std::function<bool()> opened;
        std::function<void()> close;
    };
    const Case cases[] = {{f.app.fConfigForm.get(), f.app.fConfigForm->Advanced,
                           [&f] { return f.app.fAdvancedSettingForm->Visible(); },
                           [&f] { f.app.fAdvancedSettingForm->Hide(); }},
                          {&f.Main(), f.Main().bISP, [&f] { return f.app.Sflash->Visible(); },
                           [&f] { f.app.Sflash->Hide(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel->Caption());
        // Closing first makes opened() start out false.
        c.close();
        c.window->Show();
        // Activations still queued (the main window takes the focus when
        // it is activated) land first.
        for (int tries = 0; tries < 5 && QApplication::activeWindow() != c.window; ++tries) {
            c.window->activateWindow();
            QApplication::processEvents();
        }
        ASSERT_EQ(QApplication::activeWindow(), c.window);
        // Tab from control to control until the panel has the focus.
        for (int tabs = 0; tabs < 200 && QApplication::focusWidget() != c.panel; ++tabs) {
            QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : c.window;
            ui::SendKey(*focused, Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), c.panel) << "Tab reaches it";

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.panel);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.panel->Caption());
        EXPECT_TRUE(face->state().focusable);
        EXPECT_TRUE(face->state().focused);
        QAccessibleActionInterface* actions = face->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        EXPECT_FALSE(c.opened());
        // The Space press alone draws the panel pressed but opens nothing; only the release clicks
        // it.
        QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(c.panel, &spaceDown);
        EXPECT_EQ(c.panel->BevelWidth(), 1) << "drawn pressed while Space is held";
        EXPECT_FALSE(c.opened());
        QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(c.panel, &spaceUp);
        EXPECT_TRUE(c.opened()) << "Space";
        EXPECT_EQ(c.panel->BevelWidth(), 2);
        EXPECT_EQ(c.panel->BevelInner(), ui::Bevel::None);

        c.close();
        // Enter carries "\r" as its text, the same as a real Return key event.
        ui::SendKey(*c.panel, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_TRUE(c.opened()) << "Enter";
        c.close();
        // The accessible press action must open the target just as Space and Enter do.
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(c.opened()) << "press action";
        c.close();
    }
}

// The ISP windows' "Refresh" panels are buttons for assistive technology
// too. Space in those windows is the run key (it may start a run), so their
// press action names no key binding that would do something else.
TEST(MainWindowIspPanel, TheIspWindowsRefreshPanelsNameNoKeyThatStartsARun) {
    // Each of the three ISP windows' Refresh panels is an accessible button, and "Space" must not
    // appear among its press action's key bindings.
    MainWindowBench f;
    for (ui::Panel* refresh : {f.app.Sflash->Button3, f.app.fISP2_Form->Button4, f.app.fISP_Form->Button9}) {
        SCOPED_TRACE(refresh->window()->windowTitle().toStdString());
        ASSERT_EQ(refresh->Caption(), "Refresh");
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(refresh);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button);
        QAccessibleActionInterface* actions = face->actionInterface();
        ASSERT_NE(actions, nullptr);
        const QStringList keys = actions->keyBindingsForAction(QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(keys.contains(QStringLiteral("Space"))) << keys.join(",").toStdString();
    }
}

}  // namespace
