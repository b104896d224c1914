#pragma once
// flashpen's program on the simulated printer-port wiring at 0x378 (or on
// its hardware path: the ppdev backend on a model of the kernel's port in
// front of the wiring), with its "Initial" folder (empty, or with the files
// that come with the program and a security.cod) and its own system folder.
// Every port access lands in `trace`; the bus log shows what the chips saw.
// Dialogs are scripted.

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/I2cBus.h"
#include "board/PrinterPortWiring.h"
#include "flashwriter/FlashPen.h"
#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/Form1.h"
#include "flashwriter/KSX7310Write.h"
#include "flashwriter/Main.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/PpdevCalls.h"
#include "probe/port/IicDelay.h"
#include "probe/port/PortAtAddress.h"
#include "tests/probe/PinBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/ModelParport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnpluggedParport.h"
#include "ui/Button.h"

namespace flashwriter_test {

// security.cod for the simulated PLQ chip: slave address 0x94, three codes.
inline const std::string kPlqSecurity = std::string("\x94\x03\x5A\xC3\x3C", 5);

// Where the program's port accesses go: straight to the wiring, or through
// the ppdev backend and the model of the kernel's port (`kernel`, where a
// test makes another program hold the port) in front of it, or through the
// ppdev backend to an adapter pulled out (`unplugged`: every claim fails).
enum class PortPath { Wiring, Ppdev, Unplugged };

struct FlashPenProgramFixture {
    // shipped: the program's InitPort.csv and CurrIspBoard.csv; security:
    // the bytes of security.cod (none: no file); realDialogs: the program's
    // own dialogs in place of the scripted ones.
    explicit FlashPenProgramFixture(bool shipped = true, const std::string* security = &kPlqSecurity,
                                    ui::Dialogs* realDialogs = nullptr, PortPath path = PortPath::Wiring)
        : ports(path == PortPath::Ppdev       ? *ppdev.port
                : path == PortPath::Unplugged ? *unpluggedPpdev.port
                                              : static_cast<platform::PortIo&>(recording),
                0x378),
          shownDialogs(realDialogs != nullptr ? *realDialogs : dialogs) {
        std::filesystem::create_directories(system);
        if (shipped) {
            std::filesystem::create_directories(initial);
            for (const char* name : {"InitPort.csv", "CurrIspBoard.csv"})
                std::filesystem::copy_file(std::filesystem::path(FLASHPEN_INITIAL_SOURCE) / name, initial / name);
            if (security != nullptr) testing_support::WriteBytes(initial / "security.cod", *security);
        }
        wiring.SetPinProfile(board::PinProfile{});
    }
    flashpen::Main& Start() {
        flashpen::Main& main = program.ShowStartWindow();
        trace.clear();
        bus.ClearLog();
        return main;
    }
    flashpen::Form1& OpenPlq(int chip) {
        (chip == 0 ? program.StartWindow()->Command1 : program.StartWindow()->Command2)->Click();
        return *program.LoadedPlqWindow();
    }
    flashpen::KSX7310Write& OpenKsx() {
        program.StartWindow()->Command3->Click();
        return *program.LoadedKsxWindow();
    }
    flashwriter::FlashPen& Pen() { return *program.Pen; }
    std::vector<std::string> Transactions() const { return bus.Transactions(); }

    testing_support::TempFolder folder;
    std::filesystem::path initial = folder / "Initial";
    std::filesystem::path system = folder / "sys";
    std::vector<std::string> trace;
    board::I2cBus bus;
    board::PrinterPortWiring wiring{bus};
    probe_test::RecordingPort recording{wiring, trace};
    testing_support::ModelParport kernel{&recording};
    platform::PortIoOpen ppdev = platform::OpenPpdevPortIo("/dev/parport0", 0x378, kernel);
    testing_support::UnpluggedParport unplugged;
    platform::PortIoOpen unpluggedPpdev = platform::OpenPpdevPortIo("/dev/parport0", 0x378, unplugged);
    probe::PortAtOneAddress ports;
    platform::ManualClock clock;
    probe::VirtualDelayLoop loop{clock, nullptr};
    testing_support::TestDialogs dialogs;
    ui::Dialogs& shownDialogs;
    std::ostringstream warnings;
    int ends = 0;
    std::function<void()> onEnd;  // what the program's end does besides counting
    flashpen::FlashPenProgram program{
        flashpen::FlashPenServices{shownDialogs, ports, clock, loop, initial, system, warnings, [this] {
                                       ++ends;
                                       if (onEnd) onEnd();
                                   }}};
};

}  // namespace flashwriter_test
