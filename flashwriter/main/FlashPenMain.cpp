// flashpen: erases, programs and verifies the flash of the PLQ830M, PLQ840M
// and KSX7310 over the printer-port pins. BENCHDESK_BOARD=sim puts the port
// on the simulated board at 0x378, wired by the pin profile of the board in
// use, with the ISP target that BENCHDESK_SIM_ISP names: "plq830" (when
// unset), "plq840" (both at slave address 0x94 with the security codes
// 5A C3 3C) or "7310" (the KSX7310's ISP engine behind 0x94/0x96).
// SIGTERM, SIGINT and SIGHUP close the chooser, as the user would.

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "board/PlqIspChip.h"
#include "board/SimBoard.h"
#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/Version.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/TerminationSignals.h"
#include "probe/port/PortAtAddress.h"
#include "ui/ProgramEnd.h"
#include "ui/QtDialogs.h"
#include "ui/SignalClose.h"

namespace {

board::PinProfile ProfileOf(const probe::IspBoard& wiring) {
    board::PinProfile profile;
    profile.sdaOutMask = static_cast<uint8_t>(wiring.sdaOut.mask);
    profile.sdaOutSetIsHigh = wiring.sdaOut.polarity;
    profile.sclOutMask = static_cast<uint8_t>(wiring.sclOut.mask);
    profile.sclOutSetIsHigh = wiring.sclOut.polarity;
    profile.sdaInMask = static_cast<uint8_t>(wiring.sdaIn.mask);
    profile.sdaInSetIsLow = wiring.sdaIn.polarity;
    return profile;
}

// The simulated board with the ISP target the environment names; nothing
// (with a line on stderr) for an unknown name.
std::unique_ptr<board::PlqIspChip> PutIspTarget(board::SimBoard& simulated) {
    const char* named = std::getenv("BENCHDESK_SIM_ISP");
    const std::string target = (named != nullptr && *named != '\0') ? named : "plq830";
    const auto lock = simulated.Lock();
    if (target == "7310") {
        simulated.SetIspTarget(board::SimBoard::IspTarget::Ksx7310);
        return nullptr;
    }
    if (target != "plq830" && target != "plq840") {
        std::cerr << "flashpen: BENCHDESK_SIM_ISP must be plq830, plq840 or 7310, not " << target << '\n';
        return nullptr;
    }
    const auto model = target == "plq840" ? board::PlqIspChip::Model::Plq840 : board::PlqIspChip::Model::Plq830;
    auto chip = std::make_unique<board::PlqIspChip>(model, std::vector<uint8_t>{0x5A, 0xC3, 0x3C}, 0x94);
    // The chip takes the control slave's addresses.
    simulated.pcBus.Detach(0x94);
    simulated.pcBus.Detach(0x96);
    chip->AttachTo(simulated.pcBus);
    return chip;
}

}  // namespace

int main(int argc, char** argv) {
    platform::TerminationSignals endSignals;
    QApplication application(argc, argv);
    ui::SignalClose signalClose(endSignals);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::QtDialogs dialogs(flashpen::kProgramTitle);

    platform::SteadyClock clock;
    std::unique_ptr<board::SimBoard> simulated;
    std::unique_ptr<board::PlqIspChip> plqChip;
    std::unique_ptr<probe::PortAtAddress> ports;
    if (platform::SimulatedBoardSelected()) {
        simulated = std::make_unique<board::SimBoard>();
        plqChip = PutIspTarget(*simulated);
        // Claimed as a ppdev port is, between the programs on the simulated board.
        simulated->printerPort.ShareClaimsWithThisUsersPrograms();
        ports = std::make_unique<probe::PortAtOneAddress>(simulated->printerPort, 0x378);
    } else {
        ports = std::make_unique<probe::HardwarePortAtAddress>(std::cerr);
    }

    probe::BusyDelayLoop delayLoop;
    flashpen::FlashPenProgram program({dialogs, *ports, clock, delayLoop, flashpen::FlashPenInitialFolder(),
                                       platform::SystemFolder(), std::cerr, [] { ui::EndProgramNow(); }});
    program.ShowStartWindow();
    if (program.Ended()) return 0;
    if (simulated) {
        const auto& port = program.Port;
        if (port.CurrIspBoard >= 0 && port.CurrIspBoard < port.IspBoardCount) {
            const auto lock = simulated->Lock();
            simulated->printerPort.SetPinProfile(ProfileOf(port.IspBoardTable[static_cast<size_t>(port.CurrIspBoard)]));
        }
    }
    return signalClose.Exec([&program] { program.CloseMainWindow(); });
}
