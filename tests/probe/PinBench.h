#pragma once
// The probe's pin module and masters on the simulated printer-port wiring:
// every port access and every delay lands in one trace ("W0=FF" data
// register written, "W2=08" control, "R1=80" status read, "w10" a delay of
// 10 loop turns), and the bus log shows what the slaves saw.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/I2cBus.h"
#include "board/PrinterPortWiring.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/PortAtAddress.h"
#include "tests/support/ScriptedI2cDevice.h"

namespace probe_test {

class RecordingPort final : public platform::PortIo {
public:
    RecordingPort(platform::PortIo& inner, std::vector<std::string>& trace, uint16_t base = 0x378)
        : inner_(inner), trace_(trace), base_(base) {}
    void WritePort(uint16_t port, uint8_t value) override {
        std::string line = "W";
        trace_.push_back(line.append(std::to_string(port - base_)).append("=").append(platform::HexByte(value)));
        inner_.WritePort(port, value);
    }
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        const auto value = inner_.ReadPort(port);
        std::string line = "R";
        trace_.push_back(line.append(std::to_string(port - base_)).append("=").append(value ? platform::HexByte(*value) : "fail"));
        return value;
    }
    platform::PortClaimResult Claim(std::chrono::milliseconds bound) override { return inner_.Claim(bound); }
    void Release() override { inner_.Release(); }
    std::string Name() const override { return inner_.Name(); }

private:
    platform::PortIo& inner_;
    std::vector<std::string>& trace_;
    uint16_t base_;
};

// A board row as InitPort.csv gives it: SDA out, SDA in, SCL out, fourth.
inline probe::IspBoard Board(bool sdaOutPol, uint16_t sdaOutMask, bool sdaInPol, uint16_t sdaInMask, bool sclPol,
                             uint16_t sclMask) {
    probe::IspBoard board;
    board.name = "test";
    board.sdaOut = {0, sdaOutPol, sdaOutMask};
    board.sdaIn = {1, sdaInPol, sdaInMask};
    board.sclOut = {2, sclPol, sclMask};
    return board;
}

// The bench adapter the simulated board is wired as.
inline probe::IspBoard BenchAdapter() { return Board(true, 0x80, true, 0x80, true, 0x08); }

// Untraced (traced false), the port and the delays go straight to the
// wiring and the clock: long polls run without a trace.
struct PinBench {
    explicit PinBench(int16_t speed = 2, bool traced = true) : traced(traced) {
        bus.Attach(0xA0, &slave);
        wiring.SetPinProfile(board::PinProfile{});
        port.IspBoardTable[0] = BenchAdapter();
        port.IspBoardCount = 1;
        port.InitPortImage();
        timing.IicSpeed = speed;
        timing.CalibrateDelay();
        trace.clear();
    }
    // Trace entries of one kind: 'W', 'R' or 'w'.
    int Count(char kind) const {
        int n = 0;
        for (const auto& entry : trace) n += entry[0] == kind;
        return n;
    }
    // The port accesses the trace holds before its n-th port read (from 1):
    // SetReadsFailAfter of it fails that read on a run that repeats the traced one.
    int AccessesBeforeRead(int n) const {
        int accesses = 0;
        for (const auto& entry : trace) {
            if (entry[0] == 'R' && --n == 0) return accesses;
            accesses += entry[0] == 'W' || entry[0] == 'R';
        }
        return -1;
    }

    bool traced;
    std::vector<std::string> trace;
    board::I2cBus bus;
    testing_support::ScriptedI2cDevice slave;
    board::PrinterPortWiring wiring{bus};
    RecordingPort recording{wiring, trace};
    probe::SamePortAtEveryAddress ports{traced ? static_cast<platform::PortIo&>(recording) : wiring};
    std::ostringstream warnings;
    probe::IicPort port{ports, "/nonexistent", warnings};
    platform::ManualClock clock;
    probe::VirtualDelayLoop loop{clock, traced ? &trace : nullptr};
    probe::Iic timing{clock, loop};
    probe::Iic2 master{port, timing, 257};
};

}  // namespace probe_test
