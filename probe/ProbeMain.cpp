// ddcprobe: debugs the registers of the board MCUs and writes EDID over the
// printer port. BENCHDESK_BOARD=sim puts the port on the simulated board,
// wired as board 0 of the "InitPort.csv" that comes with the program and
// reached at 0x378 only, with the devices of SimulatedProbeBoard.

#include <QApplication>

#include <functional>
#include <iostream>
#include <memory>

#include "board/SimBoard.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/TerminationSignals.h"
#include "probe/MainWindow.h"
#include "probe/ProbeProgram.h"
#include "probe/SimulatedProbeBoard.h"
#include "probe/Version.h"
#include "probe/port/PortAtAddress.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::QtDialogs dialogs(probe::kProgramTitle);

    platform::SteadyClock clock;
    std::unique_ptr<board::SimBoard> simulated;
    std::unique_ptr<probe::SimulatedProbeBoard> devices;
    std::unique_ptr<probe::PortAtAddress> ports;
    probe::ProbeProgram* started = nullptr;
    std::function<void(probe::WorkingWindowKind)> attachDevice;
    if (platform::SimulatedBoardSelected()) {
        simulated = std::make_unique<board::SimBoard>();
        devices = std::make_unique<probe::SimulatedProbeBoard>(*simulated, clock);
        attachDevice = [&](probe::WorkingWindowKind kind) {
            if (started != nullptr) devices->AttachFor(kind, started->Items);
        };
        // Board 0: SDA out on data bit 7, SCL on control bit 3, SDA in on
        // status bit 7 set while low.
        simulated->printerPort.SetPinProfile(board::PinProfile{0x80, true, 0x08, true, 0x80, true});
        // Claimed as a ppdev port is, between the programs on the simulated board.
        simulated->printerPort.ShareClaimsWithThisUsersPrograms();
        ports = std::make_unique<probe::PortAtOneAddress>(simulated->printerPort, 0x378);
    } else {
        ports = std::make_unique<probe::HardwarePortAtAddress>(std::cerr);
    }

    probe::BusyDelayLoop delayLoop;
    probe::ProbeProgram program({dialogs, *ports, clock, delayLoop, probe::ProbeSettingsFolder(),
                                 platform::SystemFolder(), std::cerr, [] { QApplication::quit(); },
                                 [] { QApplication::processEvents(); }, attachDevice});
    started = &program;
    program.ShowStartWindow();
    if (program.Ended()) return 0;
    return signalClose.Exec([&program] { program.CloseMainWindow(); });
}
