#pragma once
// The debug-message monitor of the main window's Debug Message tab, as an ISP
// run sees it: a run stops the monitor first and may start it again after.
// The program object answers from the main window.

namespace vex {

class MonitorControl {
public:
    virtual ~MonitorControl() = default;

    // The tab's "Stop" (when the monitor runs) and start.
    virtual void StopDebugMonitor() = 0;
    virtual void StartDebugMonitor() = 0;
    // The monitor runs: "Stop" is enabled.
    virtual bool DebugMonitorRunning() = 0;
    // "Auto Start After ISP" is checked.
    virtual bool AutoStartAfterIsp() = 0;
    // The main window's Debug Message tab is in use: the tab entered last,
    // or the register bench opened without "Enable ReadAll", and the window
    // not closed since.
    virtual bool DebugPageActive() = 0;
};

}  // namespace vex
