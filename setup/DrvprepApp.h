#pragma once
// The drvprep program object: it decides from the disk which components are
// missing or out of date, runs the progress dialog when any is, and always
// ends by starting vexbench.

#include <string>
#include <vector>

#include "platform/HardwareSettings.h"
#include "setup/SetupPaths.h"

namespace ui {
class Dialogs;
class SignalClose;
}  // namespace ui

namespace setup {

class ComponentProbe;
class SetupActions;

// Reinstall mode: exactly one argument, equal to "ReInstall".
bool IsReInstallCommandLine(const std::vector<std::string>& arguments);

class CDrvprepApp {
public:
    // signalClose: a signal to end the program, answered as a close of its
    // window (none: the signals are not watched).
    CDrvprepApp(SetupPaths paths, ComponentProbe& probe, SetupActions& actions, ui::Dialogs& dialogs,
                ui::SignalClose* signalClose = nullptr);

    // Start-up: sets the mode from the arguments (after the program's name)
    // and runs the progress dialog. Returns false: the program ends with it.
    bool InitInstance(const std::vector<std::string>& arguments);

    // Clears the three flags, then sets each whose component is needed.
    void CheckComponents();
    bool AnythingNeeded() const { return g_bNeedPort || g_bNeedUsbDrv || g_bNeedFw; }

    const SetupPaths& Paths() const { return paths_; }
    SetupActions& Actions() const { return actions_; }
    ui::Dialogs& Dialogs() const { return dialogs_; }
    ui::SignalClose* SignalCloser() const { return signalClose_; }

    bool m_bReInstall = false;
    // Written before the worker starts, only read afterwards.
    bool g_bNeedPort = false;    // the port driver is not loaded
    bool g_bNeedUsbDrv = false;  // the USB marker is missing
    bool g_bNeedFw = false;      // the installed firmware files are out of date

private:
    SetupPaths paths_;
    ComponentProbe& probe_;
    SetupActions& actions_;
    ui::Dialogs& dialogs_;
    ui::SignalClose* signalClose_;
    // A hardware.ini that cannot be read (so no bridge rule is made) is told
    // in a box.
    platform::HardwareSettingsTeller hardwareSettingsTold_;
};

}  // namespace setup
