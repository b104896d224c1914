// The MCU's direct modes as the IIC Device tab drives them: "Device Select"
// puts the control slave (DirectDeviceAddress) into a direct mode with one
// register write, and leaving it switches the slave back and lets the MCU
// reset for a second under the "MCU Reset" window.

#include "bench/IicDevicePage.h"
#include "bench/McuResetWindow.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/IicDevice.h"
#include "device/McuHalt.h"
#include "link/HexText.h"
#include "ui/Dialogs.h"

#include <string>
#include <vector>

namespace vex {

namespace {

constexpr uint32_t kHaltGapMs = 2;
constexpr int kResetWaitMs = 1000;

std::string ModeNotLeftText(const std::string& mode, uint8_t controlSlave, bool portRefused) {
    // The switch back reads the mode register before it writes it, and
    // either may be the step that failed; or another program held the
    // printer port, and nothing was sent.
    const std::string why = portRefused
                                ? "the printer port is in use by another program"
                                : "the exchange with its control slave at 0x" + HexByte(controlSlave) + " failed";
    return "The MCU could not be switched back from \"" + mode + "\": " + why + ". The board stays in the direct mode.";
}

}  // namespace

void IicDevicePage::rgDeviceClick() {
    // A click that came while another handler yields changes no mode: the
    // switch goes back to the item it showed.
    if (!board_.StartBusAction()) return rgDevice->RestoreItemIndex(rgDevice->PreviousItemIndex());
    if (ApplyDeviceSelect()) ReadDevice();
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

bool IicDevicePage::ApplyDeviceSelect() {
    ShowStatus(kStatusReading);
    board_.ProcessMessages();
    const int item = rgDevice->ItemIndex();
    // Leaving one mode for another item: the mode in force ends first, except
    // when the tab is entered, where the selected mode is simply entered again.
    const bool leave = DirectMode != 0 && edAdress->Text() == "94" && EnteringDeviceTab == 0;
    if (item == kThroughMcu || item < 0) {
        // A mode that could not be left stays the tab's, with its address.
        if (leave && !LeaveDirectMode()) return ShowModeInForce(false);
        EnableReading(true);
        ShowRememberedDevice(kThroughMcu);
        DirectMode = 0;
        ShowStatus(kStatusDone);
        return true;
    }

    // Over frames the direct modes cannot be read from the tab.
    if (board_.bus.SpeaksFrames()) EnableReading(false);
    HaltTwice();
    if (leave && !LeaveDirectMode()) return ShowModeInForce(false);
    ShowRememberedDevice(item);
    if (edAdress->Text() == "94") {
        if (!SetDirectMode(board_.bus, DirectDeviceAddress, item == kDirectModeOne ? 1 : 2)) {
            ShowStatus(kStatusWriteFailed);
            return ShowModeInForce(true);
        }
        DirectMode = static_cast<uint8_t>(item);
    }
    ShowStatus(kStatusDone);
    return true;
}

bool IicDevicePage::ShowModeInForce(bool modeLeft) {
    if (modeLeft) DirectMode = 0;
    // The item first: the edits' change handlers remember the device for it.
    rgDevice->RestoreItemIndex(DirectMode == 0 ? kThroughMcu : DirectMode);
    if (DirectMode == 0) {
        EnableReading(true);
        ShowRememberedDevice(kThroughMcu);
    } else {
        // Over frames a direct mode cannot be read from the tab.
        EnableReading(!board_.bus.SpeaksFrames());
    }
    return false;
}

bool IicDevicePage::LeaveDirectMode() {
    // No mode was entered: there is nothing to leave, and the write below
    // would reset the MCU for nothing.
    if (DirectMode == 0) return true;
    HaltTwice();
    if (!ClearDirectMode(board_.bus, DirectDeviceAddress, DirectMode == kDirectModeOne ? 1 : 2)) {
        ShowStatus(kStatusWriteFailed);
        return false;
    }
    if (NoResetPrompt == 0 && mcuResetWindow != nullptr) {
        mcuResetWindow->Timer_MCURESET.SetInterval(kResetWaitMs);
        mcuResetWindow->Timer_MCURESET.SetEnabled(true);
        mcuResetWindow->ShowModal();
    }
    return true;
}

bool IicDevicePage::LeaveDirectModeOnLeaving() {
    const uint8_t mode = DirectMode;
    if (LeaveDirectMode()) return true;
    const std::vector<std::string> items = rgDevice->Items();
    notices_.dialogs.ShowMessage(
        ModeNotLeftText(items.at(mode), DirectDeviceAddress, board_.bus.PortRefusedInAction()));
    return false;
}

}  // namespace vex
