#include "setup/DrvprepApp.h"

#include <QCoreApplication>

#include "setup/ComponentProbe.h"
#include "setup/ProgressDialog.h"
#include "ui/Dialogs.h"
#include "ui/SignalClose.h"

namespace setup {

bool IsReInstallCommandLine(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments[0] == "ReInstall";
}

CDrvprepApp::CDrvprepApp(SetupPaths paths, ComponentProbe& probe, SetupActions& actions, ui::Dialogs& dialogs,
                         ui::SignalClose* signalClose)
    : paths_(std::move(paths)),
      probe_(probe),
      actions_(actions),
      dialogs_(dialogs),
      signalClose_(signalClose),
      hardwareSettingsTold_([&dialogs, signalClose](const std::string& line) {
          // The progress dialog's worker reads the file too: the box is
          // shown on the window thread, unless a signal asked the program
          // to end (standard error has the line).
          QMetaObject::invokeMethod(QCoreApplication::instance(), [&dialogs, signalClose, line] {
              if (signalClose == nullptr || !signalClose->Asked()) {
                  dialogs.MessageBox(line, "drvprep", ui::MB_ICONWARNING);
              }
          });
      }) {}

bool CDrvprepApp::InitInstance(const std::vector<std::string>& arguments) {
    m_bReInstall = IsReInstallCommandLine(arguments);
    CProgDialog dialog(*this);
    dialog.DoModal();
    return false;
}

void CDrvprepApp::CheckComponents() {
    g_bNeedPort = false;
    g_bNeedUsbDrv = false;
    g_bNeedFw = false;
    g_bNeedPort = !probe_.Exists(paths_.portLibrary);
    g_bNeedUsbDrv = !probe_.Exists(paths_.usbMarker);
    // Without the marker the USB steps run the firmware step anyway.
    if (g_bNeedUsbDrv) return;
    FileTime toInstall = 0;
    FileTime installed = 0;
    const bool toInstallRead = probe_.GetLastWriteTime(paths_.firmwareStampToInstall, toInstall);
    const bool installedRead = probe_.GetLastWriteTime(paths_.installedFirmwareStamp, installed);
    // With no stamp to install there is no firmware to bring up to date.
    const bool anythingToInstall = toInstallRead || probe_.Exists(paths_.firmwareStampToInstall);
    g_bNeedFw = anythingToInstall && (!installedRead || (toInstallRead && toInstall > installed));
}

}  // namespace setup
