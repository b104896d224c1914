// The MCU's direct modes as the IIC Device tab drives them: "Device Select"
// puts the control slave (DirectDeviceAddress) into a direct mode with one
// register write, and leaving it switches the slave back and lets the MCU
// reset for a second under the "MCU Reset" window.

#include "bench/IicDevicePage.h"
#include "bench/McuResetWindow.h"
#include "context/BoardAccess.h"
#include "device/IicDevice.h"
#include "device/McuHalt.h"
#include "link/HexText.h"

namespace vex {

namespace {

constexpr uint32_t kHaltGapMs = 2;
constexpr int kResetWaitMs = 1000;

}  // namespace

void IicDevicePage::rgDeviceClick() {
    if (!board_.StartBusAction()) return;
    ApplyDeviceSelect();
    bbIICReadClick();
}

void IicDevicePage::HaltTwice() {
    HaltMcuTwice(board_.bus, board_.clock, board_.LinkChoice(), kHaltGapMs);
}

void IicDevicePage::ShowRememberedDevice(int item) {
    // The edits' change handlers store the same values back.
    edAdress->SetText(HexByte(iicDeviceDefaults.address[static_cast<size_t>(item)]));
    edLength->SetText(HexByte(iicDeviceDefaults.end[static_cast<size_t>(item)]));
}

void IicDevicePage::EnableReading(bool enabled) {
    bbIICStop->SetEnabled(enabled);
    bbIICRun->SetEnabled(enabled);
    bbIICRead->SetEnabled(enabled);
    sgIIC->SetEnabled(enabled);
}

void IicDevicePage::ApplyDeviceSelect() {
    ShowStatus(kStatusReading);
    board_.ProcessMessages();
    const int item = rgDevice->ItemIndex();
    // Leaving one mode for another item: the mode in force ends first, except
    // when the tab is entered, where the selected mode is simply entered again.
    const bool leave = DirectMode != 0 && edAdress->Text() == "94" && EnteringDeviceTab == 0;
    if (item == kThroughMcu || item < 0) {
        EnableReading(true);
        if (leave) LeaveDirectMode();
        ShowRememberedDevice(kThroughMcu);
        DirectMode = 0;
        ShowStatus(kStatusDone);
        return;
    }

    // Over frames the direct modes cannot be read from the tab.
    if (board_.bus.SpeaksFrames()) EnableReading(false);
    HaltTwice();
    if (leave) LeaveDirectMode();
    ShowRememberedDevice(item);
    if (edAdress->Text() == "94") {
        DirectMode = static_cast<uint8_t>(item);
        SetDirectMode(board_.bus, DirectDeviceAddress, item == kDirectModeOne ? 1 : 2);
    }
    ShowStatus(kStatusDone);
}

void IicDevicePage::LeaveDirectMode() {
    // No mode was entered: there is nothing to leave, and the write below
    // would reset the MCU for nothing.
    if (DirectMode == 0) return;
    HaltTwice();
    ClearDirectMode(board_.bus, DirectDeviceAddress, DirectMode == kDirectModeOne ? 1 : 2);
    if (NoResetPrompt == 0 && mcuResetWindow != nullptr) {
        mcuResetWindow->Timer_MCURESET.SetInterval(kResetWaitMs);
        mcuResetWindow->Timer_MCURESET.SetEnabled(true);
        mcuResetWindow->ShowModal();
    }
}

}  // namespace vex
