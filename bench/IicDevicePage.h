#pragma once
// The "IIC Device" tab: the registers of an I2C device behind the board MCU
// or on the PC's own bus, and the MCU's direct modes.
// This is its frame: its work comes with its later work.

#include "ui/Edit.h"
#include "ui/PageControl.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

namespace vex {

class VexContext;

class IicDevicePage {
public:
    IicDevicePage(VexContext& app, ui::TabSheet& sheet);

    ui::RadioGroup* rgDevice;
    ui::Edit* edAdress;
    ui::StringGrid* sgIIC;

    // "Device Select" on a direct item with "94" in the address edit.
    bool InDirectModeAt94() const;
    // Re-applies "Device Select", and switches the board MCU back from a
    // direct mode. No direct mode is entered yet, so both do nothing.
    void ApplyDeviceSelect();
    void LeaveDirectMode();

private:
    VexContext& app_;
};

}  // namespace vex
