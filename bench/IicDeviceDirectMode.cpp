// The MCU's direct modes as the IIC Device tab drives them: "Device Select"
// puts the control slave (DirectDeviceAddress) into a direct mode with one
// register write, and leaving it switches the slave back and lets the MCU
// reset for a second under the "MCU Reset" window.

#include <array>
#include <mutex>

#include "bench/IicDevicePage.h"
#include "bench/McuResetWindow.h"
#include "bench/StatusTexts.h"
#include "context/VexContext.h"
#include "link/HexText.h"

namespace vex {

namespace {

constexpr uint8_t kModeOneValue = 0x40;
constexpr uint8_t kModeTwoValue = 0x80;
constexpr uint8_t kResetRegister = 0xEE;
constexpr uint8_t kResetValue = 0x02;
constexpr uint8_t kUsbDirectFlag = 0x81;
constexpr uint32_t kHaltGapMs = 2;
constexpr int kResetWaitMs = 1000;

}  // namespace

void IicDevicePage::rgDeviceClick() {
    if (app_.Yielding()) return;
    app_.link.usb.ArmNotice();
    ApplyDeviceSelect();
    bbIICReadClick();
}

void IicDevicePage::HaltTwice() {
    app_.link.McuStop(app_.LinkChoice());
    app_.services.clock.Sleep(kHaltGapMs);
    app_.link.McuStop(app_.LinkChoice());
}

void IicDevicePage::ShowRememberedDevice(int item) {
    // The edits' change handlers store the same values back.
    edAdress->SetText(HexByte(app_.iicDeviceDefaults.address[static_cast<size_t>(item)]));
    edLength->SetText(HexByte(app_.iicDeviceDefaults.end[static_cast<size_t>(item)]));
}

void IicDevicePage::EnableReading(bool enabled) {
    bbIICStop->SetEnabled(enabled);
    bbIICRun->SetEnabled(enabled);
    bbIICRead->SetEnabled(enabled);
    sgIIC->SetEnabled(enabled);
}

void IicDevicePage::ApplyDeviceSelect() {
    ShowStatus(kReadingText);
    app_.ProcessMessages();
    BenchState& bench = app_.bench;
    BoardLink& link = app_.link;
    const int item = rgDevice->ItemIndex();
    // Leaving one mode for another item: the mode in force ends first, except
    // when the tab is entered, where the selected mode is simply entered again.
    const bool leave = bench.DirectMode != 0 && edAdress->Text() == "94" && bench.EnteringDeviceTab == 0;
    if (item == kThroughMcu || item < 0) {
        EnableReading(true);
        if (leave) LeaveDirectMode();
        ShowRememberedDevice(kThroughMcu);
        bench.DirectMode = 0;
        ShowStatus(kDoneText);
        return;
    }

    if (link.CommType() == kCommRs232) EnableReading(false);
    HaltTwice();
    if (leave) LeaveDirectMode();
    ShowRememberedDevice(item);
    if (edAdress->Text() == "94") {
        bench.DirectMode = static_cast<uint8_t>(item);
        const uint8_t reg = item == kDirectModeOne ? kModeOneRegister : kModeTwoRegister;
        const uint8_t value = item == kDirectModeOne ? kModeOneValue : kModeTwoValue;
        const uint8_t slave = app_.DirectDeviceAddress;
        std::lock_guard lock(link.BusMutex());
        if (link.CommType() == kCommUsb) {
            link.usb.UsbI2cWrite(slave, reg, 1, kUsbDirectFlag, &value);
        } else {
            const uint8_t command[3] = {slave, reg, value};
            link.lpt.LptWriteBytes(3, kIicStart | kIicStop, command);
        }
    }
    ShowStatus(kDoneText);
}

void IicDevicePage::LeaveDirectMode() {
    BenchState& bench = app_.bench;
    BoardLink& link = app_.link;
    // No mode was entered: there is nothing to leave, and the write below
    // would reset the MCU for nothing.
    if (bench.DirectMode == 0) return;
    HaltTwice();
    const uint8_t reg = bench.DirectMode == kDirectModeOne ? kModeOneRegister : kResetRegister;
    const uint8_t slave = app_.DirectDeviceAddress;
    {
        std::lock_guard lock(link.BusMutex());
        std::array<uint8_t, 16> read{};
        bool readOk = false;
        if (link.CommType() == kCommUsb) {
            readOk = link.usb.UsbDevRead(slave, reg, 1, read.data()) == UsbStatus::Done;
        } else {
            readOk = link.lpt.LptReadBytes(slave, reg, 1, read.data()) == 0;
        }
        // Mode 1 ends by clearing its bit, anything else by the reset command.
        // A register that could not be read is not written back with a guess.
        if (bench.DirectMode != kDirectModeOne || readOk) {
            const uint8_t value = bench.DirectMode == kDirectModeOne ? (read[0] & 0xBF) : kResetValue;
            if (link.CommType() == kCommUsb) {
                link.usb.UsbI2cWrite(slave, reg, 1, kUsbDirectFlag, &value);
            } else {
                const uint8_t command[3] = {slave, reg, value};
                link.lpt.LptWriteBytes(3, kIicStart | kIicStop, command);
            }
        }
    }
    if (bench.NoResetPrompt == 0 && mcuResetWindow != nullptr) {
        mcuResetWindow->Timer_MCURESET.SetInterval(kResetWaitMs);
        mcuResetWindow->Timer_MCURESET.SetEnabled(true);
        mcuResetWindow->ShowModal();
    }
}

}  // namespace vex
