// blockmule: converts one EDID block between the code file, the DDC edit
// file and the DDC writer file. It talks to no board. The load dialogs open
// in $BENCHDESK_PROGDIR when set, else in the program's folder. SIGTERM,
// SIGINT and SIGHUP close the window, as the user would.

#include <QApplication>

#include <cstdlib>
#include <string>

#include "burner/blockmule/ConverterWindow.h"
#include "platform/Folders.h"
#include "platform/TerminationSignals.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    ui::QtDialogs dialogs("blockmule");
    const char* folder = std::getenv("BENCHDESK_PROGDIR");
    const std::string loadFolder =
        (folder != nullptr && *folder != '\0') ? std::string(folder) : platform::ProgramFolder().string();
    blockmule::Form1 window(dialogs, loadFolder);
    window.SetMainForm(true);
    window.Show();
    return signalClose.Exec([&window] { window.Close(); });
}
