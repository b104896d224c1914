#pragma once
// The "Debug Message" tab: the firmware's debug messages, polled by the
// debug-message monitor. This is its frame: the options and the monitor's
// Stop; the monitor comes with its later work.

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/PageControl.h"

namespace vex {

class VexContext;

class DebugMessagePage {
public:
    DebugMessagePage(VexContext& app, ui::TabSheet& sheet);

    ui::Button* MonitorStop;
    ui::CheckBox* chkbAutoStart;
    ui::CheckBox* CheckBox1;  // "Auto clear items"
    ui::ComboBox* ComboBox2;  // its row limit
    ui::CheckBox* CheckBox2;  // "Auto stop  minutes"
    ui::ComboBox* ComboBox3;  // its minutes

    // The option boxes store their state.
    void CheckBox1Click();
    void CheckBox2Click();
    // The monitor's "Stop"; until the monitor exists there is nothing to stop.
    void MonitorStopClick();
    // Starts the monitor; until the monitor exists it only enables "Stop".
    void MonitorStartClick();
    // Stops the monitor when it runs ("Stop" is enabled exactly then).
    void StopMonitorIfRunning();
    // The options as stored, on entering the tab.
    void LoadOptions();

private:
    VexContext& app_;
};

}  // namespace vex
