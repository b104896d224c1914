// The main window's frame at work: tab switching, key preview, closing, the
// tool buttons, the "ISP" panel and the timer.

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "context/SettingNames.h"
#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/IspCoordinator.h"
#include "context/ProgramWindows.h"
#include "context/SettingsStore.h"
#include "tools/DebugMessagePage.h"
#include "tools/OdPage.h"
#include "ui/Keys.h"
#include "ui/ScopedFlag.h"

namespace vex {

namespace {

constexpr int kKeyStop = ui::vk::F1 + 4;  // F5
constexpr int kKeyRead = ui::vk::F1 + 5;  // F6
constexpr int kKeyRun = ui::vk::F1 + 7;   // F8

struct ClientSize {
    int width;
    int height;
};

}  // namespace

void TfMainForm::FormShow() { od->WriteGridHeaders(); }

void TfMainForm::FormActivate() {
    activateWindow();
    sgTC->setFocus();
    if (sgTC->ActivePageIndex() == kTabControlRegister) {
        controlRegister->sgCR->setFocus();
        controlRegister->sgCR->viewport()->update();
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
    if (key != kKeyStop && key != kKeyRun && key != kKeyRead) return;
    // A key that waited while a handler let the window repaint would start a
    // bus operation inside the one in progress.
    if (!board_.StartBusActionWithoutNotice()) return;
    const LinkKind link = board_.LinkChoice();
    // Unlike the buttons, the keys arm no USB notice and work while the
    // buttons are locked.
    if (key == kKeyStop || key == kKeyRun) {
        // Told on the Control Register page when it is in front, else in a message.
        controlRegister->StopOrRunMcu(key == kKeyStop, link, sgTC->ActivePageIndex() == kTabControlRegister);
    } else if (key == kKeyRead) {
        controlRegister->bbReadClick();
    }
}

void TfMainForm::FormClose(ui::CloseAction& /*action*/) {
    // The close is a user action of its own (a direct mode left over the
    // link); it goes on even while a handler yields, as it always has.
    board_.StartBusActionWithoutNotice();
    debugMessage->StopMonitorIfRunning();
    if (sgTC->ActivePageIndex() == kTabIicDevice && iicDevice->InDirectModeAt94()) {
        iicDevice->LeaveDirectModeOnLeaving();
    }
    DebugPageActive = 0;
    // The action stays Hide: the window is only hidden.
}

void TfMainForm::sgTCChanging(bool& /*allowChange*/) { PrevTabIndex = sgTC->ActivePageIndex(); }

void TfMainForm::sgTCChange() {
    // A tab change is a user action of its own (the device tab's select, a
    // direct mode left); it goes on even while a handler yields, as it
    // always has.
    board_.StartBusActionWithoutNotice();
    const int tab = sgTC->ActivePageIndex();
    TabIndex = static_cast<uint8_t>(tab);

    const bool fileTab = tab == kTabControlRegister || tab == kTabIicDevice;
    tlOpen->SetEnabled(fileTab);
    tlSave->SetEnabled(fileTab);

    if (tab != kTabDebugMessage) debugMessage->StopMonitorIfRunning();

    if (tab == kTabIicDevice) {
        iicDevice->EnteringDeviceTab = 1;
        iicDevice->ApplyDeviceSelect();
        iicDevice->EnteringDeviceTab = 0;
    } else if (iicDevice->InDirectModeAt94() && PrevTabIndex == kTabIicDevice) {
        iicDevice->LeaveDirectModeOnLeaving();
    }
    LoadUsbRateForTab(tab);

    DebugPageActive = 0;
    SizeForTab(tab);
}

void TfMainForm::LoadUsbRateForTab(int tab) {
    const bool deviceTab = tab == kTabIicDevice;
    uint32_t rate = kMissingSetting;
    settings_.LoadParam(&rate, deviceTab ? setting::kUsbIicPageRate : setting::kUsbRate);
    // A value that cannot be read gives the tab's default, which is not
    // stored here (the track bar's own handler stores what it shows).
    if (rate == kMissingSetting) rate = deviceTab ? 6 : 2;
    advanced_.SetUsbRatePosition(static_cast<int>(rate));
}

void TfMainForm::SizeForTab(int tab) {
    ClientSize size{812, 566};
    switch (tab) {
        case kTabPhaseSearch:
        case kTabIicDevice: size = {848, 704}; break;
        case kTabDebugMessage:
            size = {812, 626};
            DebugPageActive = 1;
            SetClientSizeHoldingPage(size.width, size.height);
            debugMessage->LoadOptions();
            return;
        case kTabControlRegister:
            size = {844, controlRegister->ApplyReadAllSwitch() ? 592 : 565};
            break;
        case kTabOd:
        case kTabHdcp:
            SetClientSizeHoldingPage(948, 705);
            od->LoadODColors();
            return;
        default: break;
    }
    SetClientSizeHoldingPage(size.width, size.height);
}

void TfMainForm::SetClientSizeHoldingPage(int width, int height) {
    // The tab's controls, laid out for another font, may reach past the
    // designed size: the window grows to hold them.
    const QWidget* page = sgTC->ActivePage();
    const QWidget* stack = page != nullptr ? page->parentWidget() : nullptr;
    if (page != nullptr && stack != nullptr) {
        QRect used;
        for (const QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isHidden()) used |= control->geometry();
        }
        constexpr int kMargin = 4;
        const QPoint stackAt = stack->mapTo(this, QPoint(0, 0));
        const int frameRight = sgTC->width() - (stack->x() + stack->width());
        const int frameBottom = sgTC->height() - (stack->y() + stack->height());
        width = std::max(width, stackAt.x() + used.right() + 1 + kMargin + frameRight);
        height = std::max(height, stackAt.y() + used.bottom() + 1 + kMargin + frameBottom);
    }
    SetClientSize(width, height);
}

void TfMainForm::ToolButton3Click() { windows_.ShowConnectionWindow(); }

void TfMainForm::ToolButton4Click() { windows_.ShowAboutWindow(); }

void TfMainForm::ToolButton5Click() { controlRegister->ToggleButtonLock(); }

void TfMainForm::ToolButton6Click() { Close(); }

void TfMainForm::ToolButton1Click() { controlRegister->ShowHelpOfCurrentCell(); }

const ui::StringGrid* TfMainForm::iicDeviceGrid() const { return iicDevice->sgIIC; }

void TfMainForm::bISPMouseDown() {
    bISP->ShowPressed(true);
}

void TfMainForm::bISPMouseUp() {
    bISP->ShowPressed(false);
}

void TfMainForm::bISPClick() {
    if (board_.Yielding()) return;
    ispCoordinator_.IspRunReady = 0;
    // Shows the chosen ISP window, whose show handler tells whether it can run.
    ispCoordinator_.ShowIspWindowOfChoice();
    if (ispCoordinator_.IspRunReady == 0) return;
    bISP->SetBevelInner(ui::Bevel::None);
    board_.ProcessMessages();
    ispCoordinator_.RunIspWindow(ispCoordinator_.IspChoice());
}

void TfMainForm::Timer3Timer() {}

void TfMainForm::ReArmTimer3() {
    Timer3.SetEnabled(false);
    Timer3.SetInterval(kTimer3Interval);
    Timer3.SetEnabled(true);
}

}  // namespace vex
