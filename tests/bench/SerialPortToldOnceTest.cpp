// vexbench over RS-232 with a serial port that does not open: each user
// action tells it in one box, however often its steps open the port (the
// halt, the model detection, the frames), and the next action tells its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/ReadingMessageWindow.h"
#include "bench/TimingControlPage.h"
#include "edid/EdidWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tools/DitherPage.h"
#include "tools/GammaPage.h"
#include "tools/OdPage.h"
#include "tools/OsdPage.h"
#include "tools/PhaseSearchPage.h"

namespace {

using testing_support::MainWindowBench;

struct SerialBench : MainWindowBench {
    SerialBench() {
        app.fConfigForm->rgCom->SetItemIndex(vex::kCommRs232);
        vex::SetCommType(app.link, vex::kCommRs232);
        ClearLogs();
    }

    // COM1 is the board's port; COM2 has no device.
    void PortThere(bool there) { app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(there ? 0 : 1); }

    // Counts only dialogs captioned "Comm Error" whose text is exactly the serial-port-not-opened
    // box, so other messages the same action shows (a "stopped" line, for instance) do not change
    // the count.
    int PortBoxes() const {
        const auto& calls = dialogs.Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const ui::DialogCall& call) {
            return call.caption == "Comm Error" && call.text == testing_support::SerialPortNotOpenedBox();
        }));
    }

    vex::ControlRegisterPage& Registers() { return *Main().controlRegister; }
    ui::StringGrid& Grid() { return *Registers().sgCR; }
    void SelectCell(int col, int row) { Grid().ClickCell(col, row); }
};

// One user action. Its name goes into the scoped trace, so a failure shows which action and which
// pass broke.
struct PortAction {
    const char* name;
    // Before each time, on the port that opens (a page read whose cells a
    // write needs); may be empty.
    std::function<void(SerialBench&)> prepare;
    std::function<void(SerialBench&)> act;
};

TEST(SerialPortThatDoesNotOpen, EveryActionTellsItInOneBoxAndTheNextActionTellsItsOwn) {
    const PortAction actions[] = {
        // Before a Read locks the model: a locked one is not asked again.
        {"Get Type", {}, [](SerialBench& f) { f.Registers().gettype->Click(); }},
        {"Read", {}, [](SerialBench& f) { f.Registers().bbRead->Click(); }},
        {"F6", {}, [](SerialBench& f) { f.Press(Qt::Key_F6); }},
        {"F5", {}, [](SerialBench& f) { f.Press(Qt::Key_F5); }},
        {"F8", {}, [](SerialBench& f) { f.Press(Qt::Key_F8); }},
        {"Stop", {}, [](SerialBench& f) { f.Registers().bbStop->Click(); }},
        {"Run", {}, [](SerialBench& f) { f.Registers().bbRun->Click(); }},
        {"a cell written",
         [](SerialBench& f) {
             // Reads the page while the port opens, so cell (2,4) holds a value before the act
             // types "A5" and Enter into it on the closed port.
             f.Registers().bbRead->Click();
             f.SelectCell(2, 4);
         },
         [](SerialBench& f) { f.Grid().TypeText("A5\r"); }},
        {"a cell left (its register read back)",
         [](SerialBench& f) {
             // Same read and selection as the written cell. The act then moves to (3,4), and
             // leaving (2,4) reads its register back.
             f.Registers().bbRead->Click();
             f.SelectCell(2, 4);
         },
         [](SerialBench& f) { f.SelectCell(3, 4); }},
        {"Read All",
         [](SerialBench& f) {
             // Clicks the check box only while Read All is disabled, so the second pass does not
             // toggle it back off.
             if (!f.Registers().ReadAll->Enabled()) f.Registers().CheckBoxDisableReadAll->click();
         },
         [](SerialBench& f) {
             // Answers the wait box by firing its own timer, so the modal ends at once with mrNone
             // instead of waiting.
             f.dialogs.AnswerModal(ui::mrNone, [](ui::Form& box) {
                 static_cast<vex::TWaittingMessageBox&>(box).TimerWaittingMessage.Fire();
             });
             // The dump itself goes the printer-port way and comes whole; its
             // copy is not wanted.
             f.dialogs.AnswerSaveFile(std::nullopt);
             f.Registers().ReadAll->click();
         }},
        {"IIC Device Read", {}, [](SerialBench& f) { f.Main().iicDevice->bbIICRead->Click(); }},
        {"IIC Device Write",
         [](SerialBench& f) { f.Main().iicDevice->bbIICRead->Click(); },
         [](SerialBench& f) { f.Main().iicDevice->bbIICWrite->Click(); }},
        {"IIC Device Stop", {}, [](SerialBench& f) { f.Main().iicDevice->bbIICStop->Click(); }},
        {"IIC Device direct mode",
         [](SerialBench& f) {
             // NoResetPrompt is set and the device group is put on the through-MCU item each time,
             // so the act's click on direct mode one is a change on both passes.
             f.Main().iicDevice->NoResetPrompt = 1;
             f.Main().iicDevice->rgDevice->SetItemIndex(vex::IicDevicePage::kThroughMcu);
         },
         [](SerialBench& f) {
             f.Main().iicDevice->rgDevice->Button(vex::IicDevicePage::kDirectModeOne)->click();
         }},
        {"Timing Control Read", {}, [](SerialBench& f) { f.Main().timingControl->bbTCON->Click(); }},
        {"Timing Control Write",
         [](SerialBench& f) { f.Main().timingControl->bbTCON->Click(); },
         [](SerialBench& f) { f.Main().timingControl->BitBtn1->Click(); }},
        {"Timing Control window Read", {},
         [](SerialBench& f) { f.Main().timingControl->panels[0].bTCONRead->Click(); }},
        {"Timing Control window Write", {},
         [](SerialBench& f) {
             // Window "2" and "10" in every edit get past the page's own window-number check. The
             // write therefore reaches the port that does not open.
             vex::TimingControlPage::WindowPanel& panel = f.Main().timingControl->panels[0];
             panel.cbTCON->SetText("2");
             for (ui::Edit* edit : {panel.edTCVS, panel.edTCVE, panel.edTCHS, panel.edTCHE, panel.edTCCR}) {
                 edit->SetText("10");
             }
             panel.bTCONWirte->Click();
         }},
        {"Timing Control switch",
         [](SerialBench& f) { f.Main().timingControl->swaps[3]->SetItemIndex(0); },
         [](SerialBench& f) { f.Main().timingControl->swaps[3]->SetItemIndex(1); }},
        {"OSD Write",
         [](SerialBench& f) {
             for (ui::Edit* field : {f.Main().osd->edRow, f.Main().osd->edCol, f.Main().osd->edData}) {
                 field->SetText("01");
             }
         },
         [](SerialBench& f) { f.Main().osd->bbWrite->Click(); }},
        {"Dither write", {}, [](SerialBench& f) { f.Main().dither->Btn_ToIC->Click(); }},
        {"OD on", {}, [](SerialBench& f) { f.Main().od->ODon->Click(); }},
        {"Phase Search freeze on", {}, [](SerialBench& f) { f.Main().phaseSearch->Button21->Click(); }},
        {"EDID byte",
         [](SerialBench& f) { f.app.fEDID->sgCR->ClickCell(2, 3); },
         [](SerialBench& f) { f.app.fEDID->sgCR->TypeText("C3\r"); }},
        {"Gamma write", [](SerialBench& f) { f.Main().gamma->BtnGT2FW->Click(); },
         [](SerialBench& f) { f.Main().gamma->Btn_WriteIC->Click(); }},
        {"Debug Message Start", {},
         [](SerialBench& f) {
             // Start, then stop if running, so a monitor left running cannot carry traffic or
             // boxes into the next action's count.
             f.Main().debugMessage->MonitorStart->Click();
             f.Main().debugMessage->StopMonitorIfRunning();
         }},
    };
    // A single bench serves every action and both passes. Each action therefore runs right after
    // the previous one failed, which is what checks that the next action tells its own box.
    SerialBench f;
    for (const PortAction& action : actions) {
        SCOPED_TRACE(action.name);
        // Two passes per action: the second proves the box comes again rather than being held back
        // once shown.
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time == 1 ? "the first time" : "the second time");
            // COM1 is picked so the preparation runs on a working port. COM2 is picked right
            // before the act, so only the act meets the closed port.
            f.PortThere(true);
            if (action.prepare) action.prepare(f);
            f.PortThere(false);
            // Clearing here drops any dialogs the preparation raised, so PortBoxes counts the act
            // alone. An action that told the box twice, or not at all, gives 2 or 0.
            f.dialogs.ClearCalls();
            action.act(f);
            // On a mismatch, every message the act showed is printed.
            EXPECT_EQ(f.PortBoxes(), 1) << ::testing::PrintToString(f.dialogs.Messages());
        }
    }
}

}  // namespace
