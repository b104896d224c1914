// ddcprobe: debugs the registers of the board MCUs and writes EDID over the
// printer port. BENCHDESK_BOARD=sim puts the port on the simulated board,
// wired as board 0 of the "InitPort.csv" that comes with the program and
// reached at 0x378 only. There the PLQ830/PLQ840 debug port answers at 0x74
// and one device at 0xA0 suits the chosen window: the KSX7310's debug
// commands for "Debug KSX7310", the MCU's EDID memory for the EDID writer,
// else the EDID EEPROM with its 5 ms write cycle.

#include <QApplication>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

#include "board/EdidMcuMemory.h"
#include "board/Ksx7310DebugModel.h"
#include "board/PlqDebugPort.h"
#include "board/SampleEdid.h"
#include "board/SimBoard.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "probe/MainWindow.h"
#include "probe/ProbeProgram.h"
#include "probe/Version.h"
#include "probe/port/PortAtAddress.h"
#include "ui/QtDialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::QtDialogs dialogs(probe::kProgramTitle);

    platform::SteadyClock clock;
    std::unique_ptr<board::SimBoard> simulated;
    board::Ksx7310DebugModel ksxMcu;
    board::PlqDebugPort plqMcu;
    board::EdidMcuMemory edidMemory;
    std::unique_ptr<probe::PortAtAddress> ports;
    probe::ProbeProgram* started = nullptr;
    std::function<void(probe::WorkingWindowKind)> attachDevice;
    if (platform::SimulatedBoardSelected()) {
        simulated = std::make_unique<board::SimBoard>();
        {
            const auto lock = simulated->Lock();
            board::PutSampleEdid(simulated->edidEeprom);
            simulated->edidEeprom.SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
            const auto& sample = board::SampleEdid();
            std::copy(sample.begin(), sample.end(), edidMemory.Data().begin());
            simulated->pcBus.Attach(board::PlqDebugPort::kAddress, &plqMcu);
        }
        attachDevice = [&](probe::WorkingWindowKind kind) {
            const auto lock = simulated->Lock();
            if (started != nullptr) {
                const auto& items = started->Items;
                for (int i = 0; i <= items.PlqDebugItemLast; ++i) {
                    const auto& item = items.PlqDebugItems[static_cast<size_t>(i)];
                    plqMcu.MapReadTarget(static_cast<uint8_t>(item.readTarget), static_cast<uint8_t>(item.writeTarget));
                }
            }
            if (kind == probe::WorkingWindowKind::Debug830) return;
            simulated->pcBus.Detach(0xA0);
            if (kind == probe::WorkingWindowKind::KSX7310Debug) {
                simulated->pcBus.Attach(0xA0, &ksxMcu);
            } else {
                simulated->pcBus.Attach(0xA0, &edidMemory);
            }
        };
        // Board 0: SDA out on data bit 7, SCL on control bit 3, SDA in on
        // status bit 7 set while low.
        simulated->printerPort.SetPinProfile(board::PinProfile{0x80, true, 0x08, true, 0x80, true});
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
    return QApplication::exec();
}
