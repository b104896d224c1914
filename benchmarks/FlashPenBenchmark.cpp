// The flash writer's two engines programming 64 KB on the simulated chips
// over the printer-port pins, with virtual delays: a PLQ830M image by the
// whole program action, and KSX7310 bank 1 by the ISP engine (link check,
// erase, program, both CRCs, leave). For each it reports, against the least
// the protocol needs for the run's bus traffic (benchmarks/ProtocolMinimum.h
// has the formulas):
// - the port writes and status reads against the wire's minimum (2 writes
//   per clock pulse, 1 per change of SDA; 1 status read per bit read or
//   acknowledge);
// - the delay units (half-bit delays; a long delay is six) against the bus
//   timing's minimum at the masters' speed: SCL low and high for at least a
//   half bit each (2 units per clock pulse), and a half bit for each START,
//   repeated START and STOP.
// Counts are the same in every run; host times are the least and the median
// of several runs.
//
// Run by hand: build/<dir>/benchmarks/flashpen_bench

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/CountingPortIo.h"
#include "benchmarks/ProtocolMinimum.h"
#include "benchmarks/RunFigures.h"
#include "board/I2cBus.h"
#include "board/McuControlSlave.h"
#include "board/McuIspEngine.h"
#include "board/PlqIspChip.h"
#include "board/PrinterPortWiring.h"
#include "flashwriter/FlashPen.h"
#include "flashwriter/PlqIsp.h"
#include "flashwriter/Tongxun.h"
#include "flashwriter/Tongxun7310.h"
#include "platform/Clock.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/PortAtAddress.h"

namespace {

using namespace bench_support;

constexpr long kImageBytes = 65536;
constexpr int kPages = 256;

// Virtual time that also counts the loop turns spent.
class CountingDelayLoop final : public probe::DelayLoop {
public:
    explicit CountingDelayLoop(platform::ManualClock& clock) : clock_(clock) {}
    void Spin(int32_t turns) override {
        if (turns > 0) {
            clock_.AdvanceMicroseconds(static_cast<uint64_t>(turns));
            this->turns += turns;
        }
    }
    long turns = 0;

private:
    platform::ManualClock& clock_;
};

struct QuietStatus : flashwriter::PlqStatus {
    std::string operation;
    void Show(flashwriter::StatusLine line, const std::string& text, flashwriter::TextColour) override {
        if (line == flashwriter::StatusLine::Operation) operation = text;
    }
    void Repaint(flashwriter::StatusLine) override {}
};

struct QuietBox : flashwriter::KsxStatusBox {
    std::string text;
    bool red = false;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void TurnRed() override { red = true; }
    void Repaint() override {}
};

// The printer port, pins and delays the engines run on.
struct Pins {
    Pins() {
        wiring.SetPinProfile(board::PinProfile{});
        probe::IspBoard adapter;
        adapter.name = "bench";
        adapter.sdaOut = {0, true, 0x80};
        adapter.sdaIn = {1, true, 0x80};
        adapter.sclOut = {2, true, 0x08};
        port.IspBoardTable[0] = adapter;
        port.IspBoardCount = 1;
        port.InitPortImage();
        timing.IicSpeed = 2;
        timing.CalibrateDelay();
    }
    // Half-bit delay units spent since the last Reset.
    double Units() const { return static_cast<double>(loop.turns) / timing.BitDelayCount; }
    void Reset() {
        counting.Reset();
        loop.turns = 0;
    }

    board::I2cBus bus;
    board::PrinterPortWiring wiring{bus};
    bench_support::CountingPortIo counting{wiring};
    probe::SamePortAtEveryAddress ports{counting};
    std::ostringstream warnings;
    probe::IicPort port{ports, "/nonexistent", warnings};
    platform::ManualClock clock;
    CountingDelayLoop loop{clock};
    probe::Iic timing{clock, loop};
};

// What one engine run took.
struct EngineRun {
    bool ok = false;
    std::string result;
    long writes = 0, reads = 0;
    double units = 0;
    WireMinimum wire;
    double seconds = 0;
};

// The bus timing's minimum in half-bit units for the bus traffic.
double LeastUnits(const WireMinimum& wire) { return 2.0 * wire.clockPulses + wire.conditions; }

void Report(const char* what, const std::vector<EngineRun>& runs) {
    const EngineRun& r = runs.front();
    const long accesses = r.writes + r.reads;
    std::printf("\n%s\n", what);
    std::printf("  port accesses        %9ld (%ld writes, %ld status reads): %.2f per byte\n", accesses, r.writes, r.reads,
                double(accesses) / kImageBytes);
    std::printf("  the wire's minimum   %9ld (%ld writes, %ld status reads): %.2f per byte\n", r.wire.Accesses(),
                r.wire.writes, r.wire.reads, double(r.wire.Accesses()) / kImageBytes);
    std::printf("  ratio %.3f (writes %.3f, status reads %.3f)\n", RatioTo(accesses, r.wire.Accesses()),
                RatioTo(r.writes, r.wire.writes), RatioTo(r.reads, r.wire.reads));
    std::printf("  delay units          %9.0f: %.2f per byte\n", r.units, r.units / kImageBytes);
    std::printf("  the timing's minimum %9.0f: %.2f per byte (2 per clock pulse, 1 per condition)\n", LeastUnits(r.wire),
                LeastUnits(r.wire) / kImageBytes);
    std::printf("  ratio %.3f\n", RatioTo(r.units, LeastUnits(r.wire)));
    std::vector<double> seconds;
    for (const EngineRun& run : runs) seconds.push_back(run.seconds);
    const MinMedian t = MinAndMedian(seconds);
    std::printf("  host time %.3f / %.3f s (min / median of %zu)\n", t.minimum, t.median, runs.size());
    std::printf("  result: %s\n", r.result.c_str());
}

// Runs work on the pins: its counts and time.
EngineRun Measure(Pins& pins, const std::function<void()>& work) {
    pins.Reset();
    pins.bus.ClearLog();
    const auto start = std::chrono::steady_clock::now();
    work();
    EngineRun run;
    run.seconds = SecondsSince(start);
    run.writes = pins.counting.writes;
    run.reads = pins.counting.reads;
    run.units = pins.Units();
    run.wire = BitBangMinimum(pins.bus.Log());
    return run;
}

EngineRun RunPlq() {
    Pins pins;
    auto pen = std::make_unique<flashwriter::FlashPen>();
    board::PlqIspChip chip(board::PlqIspChip::Model::Plq830, {0x5A, 0x11, 0x22});
    chip.AttachTo(pins.bus);
    pen->SecurityCode = {0x94, 3, 0x5A, 0x11, 0x22};
    flashwriter::Tongxun tongxun(*pen, pins.port, pins.timing, pins.loop, pins.clock);
    QuietStatus status;
    flashwriter::PlqIsp isp(*pen, tongxun, pins.clock, status, {});
    for (long i = 0; i < kImageBytes; ++i) pen->ImageBuf.Data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31 + (i >> 8));
    pen->ImageMax = 0xFFFF;
    tongxun.CrcAndSum();
    const bool entered = isp.enter_isp();

    EngineRun run = Measure(pins, [&] { isp.program_chip(); });
    const bool equal = std::equal(chip.Bank(0).begin(), chip.Bank(0).end(), pen->ImageBuf.Data.begin());
    run.ok = entered && status.operation == "Write Ok" && equal;
    run.result = status.operation + "; flash " + (equal ? "equals" : "differs from") + " the image";
    return run;
}

EngineRun RunKsx() {
    Pins pins;
    auto pen = std::make_unique<flashwriter::FlashPen>();
    board::I2cBus mcuBus;
    board::McuControlSlave control(pins.bus, mcuBus);
    board::McuIspEngine engine(board::McuIspEngine::Flavour::Ksx7310);
    control.SetIspChip(&engine);
    pins.bus.Attach(0x94, &control);
    pins.bus.Attach(0x96, &engine.AddressSlave());
    QuietBox box;
    flashwriter::Tongxun7310 ksx(*pen, pins.port, pins.timing, box);
    for (long i = 0; i < kImageBytes; ++i) pen->KsxImageBuf.Data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 29 + (i >> 8));

    pen->KsxLastAddress = 0xFFFF;
    bool ok = false;
    int pc = 0, mcu = 0;
    EngineRun run = Measure(pins, [&] {
        ok = ksx.LinkCheck() && ksx.EraseFlash();
        ksx.BuildPageTable(0xFFFF);
        ok = ok && ksx.ProgramBank(0);
        pc = ksx.CalcCrc();
        mcu = ksx.ReadCrc(0);
        ksx.LeaveIsp();
    });
    run.ok = ok && pc == mcu;
    char text[96];
    std::snprintf(text, sizeof text, "CRC 0x%X on the PC, 0x%X on the MCU; %s", pc, mcu, run.ok ? "ok" : "failed");
    run.result = text;
    return run;
}

// The same counts in every run, and every run ended well.
bool Consistent(const std::vector<EngineRun>& runs) {
    for (const EngineRun& run : runs) {
        if (!run.ok || run.writes != runs.front().writes || run.reads != runs.front().reads) return false;
    }
    return true;
}

}  // namespace

int main() {
    std::vector<EngineRun> plq, ksx;
    for (int i = 0; i < kRuns; ++i) {
        plq.push_back(RunPlq());
        ksx.push_back(RunKsx());
    }
    Report("PLQ830M, 64 KB by program_chip:", plq);
    Report("KSX7310 bank 1, 64 KB by the ISP engine:", ksx);
    return Consistent(plq) && Consistent(ksx) && ratiosBelowMinimum == 0 ? 0 : 1;
}
