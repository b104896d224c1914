// idburner: burns the EDID of an opened file into monitor after monitor
// over the printer port's DDC adapter, and reads a monitor's EDID.
// BENCHDESK_BOARD=sim puts the port on the simulated board, whose EDID
// EEPROM answers at 0xA0; otherwise the machine's printer port at 0x378.
// Without a port the window still starts, and every transfer fails as with
// nothing connected; its box says why the port could not be opened. The
// port is claimed from other programs only for a burn or a read. SIGTERM,
// SIGINT and SIGHUP close the window, as the user would.

#include <QApplication>

#include <iostream>
#include <memory>
#include <string>

#include "board/SimBoard.h"
#include "burner/idburner/Frmmain.h"
#include "burner/idburner/SimulatedBurnerBoard.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/NullDevices.h"
#include "platform/PortIo.h"
#include "platform/TerminationSignals.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    ui::QtDialogs dialogs("idburner");
    platform::SteadyClock clock;

    platform::NullPortIo noPort;
    platform::PortIo* port = &noPort;
    std::string portUnopened;
    std::unique_ptr<board::SimBoard> simulated;
    std::unique_ptr<platform::PortIo> hardware;
    if (platform::SimulatedBoardSelected()) {
        simulated = std::make_unique<board::SimBoard>();
        idburner::WireForBurner(*simulated, clock);
        // Claimed as a ppdev port is, between the programs on the simulated board.
        simulated->printerPort.ShareClaimsWithThisUsersPrograms();
        port = &simulated->printerPort;
    } else {
        platform::PortIoOpen opened = platform::OpenHardwarePortIo(idburner::IIC::kDataPort);
        if (opened.port) {
            hardware = std::move(opened.port);
            port = hardware.get();
        } else {
            std::cerr << "idburner: no printer port at 0x378 (" << opened.error << "); transfers will fail\n";
            portUnopened = opened.error;
        }
    }

    idburner::Frmmain window(dialogs, *port, clock, portUnopened);
    window.SetMainForm(true);
    window.Show();
    return signalClose.Exec([&window] { window.Close(); });
}
