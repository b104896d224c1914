// The main window's frame: tab switching, key preview, closing, the tool
// buttons, the "ISP" panel and the timers.

#include <QApplication>
#include <QKeyEvent>
#include <mutex>

#include "bench/Mainform.h"
#include "isp/Isp1.h"
#include "isp/Isp2.h"
#include "isp/Sf.h"
#include "link/Advanced.h"
#include "link/Config.h"
#include "link/InfoForm.h"
#include "link/VexBench.h"
#include "ui/Keys.h"
#include "ui/ScopedFlag.h"

namespace vex {

namespace {

constexpr int kOdHeaderCount = 33;
constexpr int kKeyStop = ui::vk::F1 + 4;  // F5
constexpr int kKeyRead = ui::vk::F1 + 5;  // F6
constexpr int kKeyRun = ui::vk::F1 + 7;   // F8

struct ClientSize {
    int width;
    int height;
};

}  // namespace

void TfMainForm::FormShow() {
    // Overdrive levels 0, 8, ..., 248 and the top level 255.
    for (int i = 1; i <= kOdHeaderCount; ++i) {
        const std::string level = i == kOdHeaderCount ? "255" : std::to_string(8 * (i - 1));
        ODGrid->SetCells(i, 0, level);
        ODGrid->SetCells(0, i, level);
    }
    QFont font = ODGrid->font();
    font.setPixelSize(13);
    ODGrid->setFont(font);
}

void TfMainForm::FormActivate() {
    activateWindow();
    sgTC->setFocus();
    if (sgTC->ActivePageIndex() == kTabControlRegister) {
        sgCR->setFocus();
        sgCR->viewport()->update();
    }
}

bool TfMainForm::event(QEvent* event) {
    const bool handled = ui::Form::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}

bool TfMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || deliveringKey_ || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != this) return false;
    auto& keyEvent = static_cast<QKeyEvent&>(*event);
    int key = ui::VirtualKeyOf(keyEvent);
    if (key != 0) FormKeyDown(key, keyEvent.modifiers());
    // The preview does not consume the key: deliver it as usual, to the
    // control and up through its parents, without previewing it again.
    {
        ui::ScopedFlag delivering(deliveringKey_);
        QCoreApplication::sendEvent(target, event);
    }
    event->accept();
    return true;
}

void TfMainForm::FormKeyDown(int& key, Qt::KeyboardModifiers /*shift*/) {
    if (sgTC->ActivePageIndex() == kTabDebugMessage) return;
    const int link = app_.fConfigForm->rgCom->ItemIndex();
    // Unlike the buttons, the keys arm no USB notice and work while the
    // buttons are locked.
    if (key == kKeyStop) {
        app_.link.McuStop(link);
    } else if (key == kKeyRun) {
        app_.link.McuRun(link);
    } else if (key == kKeyRead) {
        bbReadClick();
    }
}

void TfMainForm::FormClose(ui::CloseAction& /*action*/) {
    if (MonitorStop->Enabled()) MonitorStopClick();
    if (sgTC->ActivePageIndex() == kTabIicDevice && InDirectModeAt94()) LeaveDirectMode();
    app_.bench.DebugPageActive = 0;
    // The action stays Hide: the window is only hidden.
}

bool TfMainForm::InDirectModeAt94() const { return rgDevice->ItemIndex() != 0 && edAdress->Text() == "94"; }

void TfMainForm::sgTCChanging(bool& /*allowChange*/) { app_.bench.PrevTabIndex = sgTC->ActivePageIndex(); }

void TfMainForm::sgTCChange() {
    const int tab = sgTC->ActivePageIndex();
    app_.bench.TabIndex = static_cast<uint8_t>(tab);

    const bool fileTab = tab == kTabControlRegister || tab == kTabIicDevice;
    tlOpen->SetEnabled(fileTab);
    tlSave->SetEnabled(fileTab);

    if (tab != kTabDebugMessage && MonitorStop->Enabled()) MonitorStopClick();

    if (tab == kTabIicDevice) {
        app_.bench.EnteringDeviceTab = 1;
        ApplyDeviceSelect();
        app_.bench.EnteringDeviceTab = 0;
    } else if (InDirectModeAt94() && app_.bench.PrevTabIndex == kTabIicDevice) {
        LeaveDirectMode();
    }
    LoadUsbRateForTab(tab);

    app_.bench.DebugPageActive = 0;
    SizeForTab(tab);
}

void TfMainForm::LoadUsbRateForTab(int tab) {
    const bool deviceTab = tab == kTabIicDevice;
    uint32_t rate = kMissingSetting;
    app_.settings.LoadParam(&rate, deviceTab ? "USB IICPage Rate" : "USB Rate");
    // A value that cannot be read gives the tab's default, which is not
    // stored here (the track bar's own handler stores what it shows).
    if (rate == kMissingSetting) rate = deviceTab ? 6 : 2;
    app_.fAdvancedSettingForm->TrackBar2->SetPosition(static_cast<int32_t>(rate));
}

void TfMainForm::SizeForTab(int tab) {
    ClientSize size{812, 566};
    switch (tab) {
        case kTabPhaseSearch:
        case kTabIicDevice: size = {848, 704}; break;
        case kTabDebugMessage:
            size = {812, 626};
            app_.bench.DebugPageActive = 1;
            SetClientSize(size.width, size.height);
            LoadDebugMessageOptions();
            return;
        case kTabControlRegister:
            size = {844, 565};
            if (CheckBoxDisableReadAll->Checked()) {
                size.height = 592;
                LoadCompareFile->SetEnabled(true);
                ReadAll->SetEnabled(true);
                CompareAll->SetEnabled(true);
            }
            break;
        case kTabOd:
        case kTabHdcp:
            SetClientSize(948, 705);
            LoadODColors();
            return;
        default: break;
    }
    SetClientSize(size.width, size.height);
}

void TfMainForm::LoadDebugMessageOptions() {
    // A value that cannot be read (-2) is not 0, so it checks the box.
    CheckBox1->SetChecked(app_.settings.Load("Auto clear items Enable") != 0);
    uint32_t rows = kMissingSetting;
    app_.settings.LoadParam(&rows, "Auto clear items Selection");
    ComboBox2->SetItemIndex(rows == kMissingSetting ? 1 : static_cast<int32_t>(rows));
    CheckBox2->SetChecked(app_.settings.Load("Auto stop minutes Enable") != 0);
    uint32_t minutes = kMissingSetting;
    app_.settings.LoadParam(&minutes, "Auto stop minutes Selection");
    ComboBox3->SetItemIndex(minutes == kMissingSetting ? 0 : static_cast<int32_t>(minutes));
}

void TfMainForm::CheckBox1Click() { app_.settings.Store("Auto clear items Enable", CheckBox1->Checked() ? 1 : 0); }

void TfMainForm::CheckBox2Click() { app_.settings.Store("Auto stop minutes Enable", CheckBox2->Checked() ? 1 : 0); }

void TfMainForm::ToolButton3Click() { app_.fConfigForm->Show(); }

void TfMainForm::ToolButton4Click() { app_.fInfoForm->Show(); }

void TfMainForm::ToolButton5Click() {
    const bool lock = app_.bench.ButtonsLocked == 0;
    bbStop->SetEnabled(!lock);
    bbRun->SetEnabled(!lock);
    bbRead->SetEnabled(!lock);
    app_.bench.ButtonsLocked = lock ? 1 : 0;
}

void TfMainForm::ToolButton6Click() { Close(); }

void TfMainForm::bISPMouseDown() {
    bISP->SetBevelWidth(1);
    bISP->SetBevelInner(ui::Bevel::Lowered);
}

void TfMainForm::bISPMouseUp() {
    bISP->SetBevelWidth(2);
    bISP->SetBevelInner(ui::Bevel::None);
}

void TfMainForm::bISPClick() {
    app_.IspRunReady = 0;
    // Shows the chosen ISP window, whose show handler tells whether it can run.
    app_.fConfigForm->ButtonIspClick();
    if (app_.IspRunReady == 0) return;
    bISP->SetBevelInner(ui::Bevel::None);
    QCoreApplication::processEvents();
    switch (app_.fConfigForm->rgISP->ItemIndex()) {
        case 0: app_.Sflash->bbTCONClick(); break;
        case 1: app_.fISP2_Form->bbTCONClick(); break;
        case 2: app_.fISP_Form->bbTCONClick(); break;
        default: break;
    }
}

void TfMainForm::Timer3Timer() {}

void TfMainForm::ReArmTimer3() {
    Timer3.SetEnabled(false);
    Timer3.SetInterval(kTimer3Interval);
    Timer3.SetEnabled(true);
}

void TfMainForm::DebugStopTimerTimer() {
    {
        // The debug-message monitor's thread may be checking the link.
        std::lock_guard lock(app_.link.BusMutex());
        app_.link.LinkChecked = 0;
    }
    DebugStopTimer.SetEnabled(false);
}

void TfMainForm::slPhaseScroll() {}

void TfMainForm::InputCorrectClick() { InputCorrection = InputCorrect->Checked() ? 1 : 0; }

// Work of other tabs that the frame calls; each is filled in with its tab.

void TfMainForm::MonitorStopClick() {
    // The debug-message monitor's stop; until the monitor exists there is
    // nothing to stop.
}

void TfMainForm::ClearODMarks() {
    // The OD grid's selection marks come with the OD tab.
}

void TfMainForm::ResetODUndo() {
    // The OD table's undo and redo come with the OD tab.
}

void TfMainForm::LoadODColors() {
    // The OD colour bands come with the OD tab.
}

void TfMainForm::ApplyDeviceSelect() {
    // Filled in with the IIC Device tab; until then no direct mode is entered.
}

void TfMainForm::LeaveDirectMode() {
    // Filled in with the IIC Device tab; until then no direct mode is entered.
}

void TfMainForm::ShowTimingInfo() {
    // Filled in with the timing-information panel; until then it shows nothing.
}

void TfMainForm::ReComp() {
    // Filled in with the grid compare; until then no compare is shown.
}

void TfMainForm::ClearTimingPanel() {
    // The "Timing Information" panel's edits come with the panel.
}

}  // namespace vex
