// vexbench: the register bench, ISP, EDID and tuning tools for monitor boards.
// Talks to the real board unless BENCHDESK_BOARD=sim selects the simulated one.
// SIGTERM, SIGINT and SIGHUP close the connection window, as the user would.

#include <QApplication>

#include <cstdio>

#include "app/BoardConnections.h"
#include "app/VexBench.h"
#include "link/Pacer.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/StartProgram.h"
#include "platform/TerminationSignals.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"
#include "ui/SystemHotKey.h"

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    // Windows are only hidden when closed; the connection window's close
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::SteadyClock clock;
    vex::Pacer pacer;
    ui::QtDialogs dialogs("Quorvex Bench Desk");

    vex::BoardConnections board =
        platform::SimulatedBoardSelected() ? vex::OpenSimulatedBoard(clock) : vex::OpenHardwareBoard();
    for (const std::string& problem : board.problems) std::fprintf(stderr, "vexbench: %s\n", problem.c_str());

    vex::VexBench program(vex::VexServices{clock, pacer, dialogs, platform::SystemFolder(), platform::ProgramFolder(),
                                           *board.port, *board.usb, board.deviceForCom, platform::StartProgram,
                                           ui::SystemHotKey::DisplayOfThisProgram(), board.portUnopened});
    program.CreateWindows();
    return program.Run(signalClose);
}
