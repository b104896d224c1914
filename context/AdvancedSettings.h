#pragma once
// What windows of other folders read or set of the advanced settings window,
// in its current state (not the stored settings: those are SettingsStore's).
// The program object answers from the window.

#include <string>

namespace vex {

class AdvancedSettings {
public:
    virtual ~AdvancedSettings() = default;

    // The register-help file the advanced settings name.
    virtual std::string HelpFilePathSetting() = 0;
    // The "IIC Speed" track bar position (0 to 10).
    virtual int IicSpeedPosition() = 0;
    // Sets the "USB Speed" position (its change handler runs when the
    // position changes).
    virtual void SetUsbRatePosition(int position) = 0;
    // "Auto Search Extend Files" and "Enable ISP Hot Key".
    virtual bool AutoSearchExtendFiles() = 0;
    virtual bool IspHotKeyEnabled() = 0;
};

}  // namespace vex
