// drvprep: prepares the machine for vexbench (port access, the USB bridge's
// access rule, its firmware files) and then starts vexbench. "ReInstall" as
// the only argument installs the USB parts again. SIGTERM, SIGINT and SIGHUP
// are a close of its window: steps under way run to their end first.

#include <QApplication>

#include <string>
#include <vector>

#include "platform/HardwareSettings.h"
#include "platform/TerminationSignals.h"
#include "setup/ComponentProbe.h"
#include "setup/DrvprepApp.h"
#include "setup/LinuxSetupActions.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    ui::QtDialogs dialogs("drvprep");
    setup::FileProbe probe;
    const setup::SetupPaths paths = setup::SystemSetupPaths();
    setup::LinuxSetupActions actions(paths, platform::UsbBridgeId(), setup::RealSystemServices());
    setup::CDrvprepApp program(paths, probe, actions, dialogs, &signalClose);
    program.InitInstance(arguments);
    return 0;
}
