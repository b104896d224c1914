// The flash writer's two engines programming 64 KB on the simulated chips
// over the printer-port pins, with virtual delays: a PLQ830M image by the
// whole program action, and KSX7310 bank 1 by the ISP engine (link check,
// erase, program, both CRCs, leave). For each it reports the port accesses
// and the delay units (half-bit delays; a long delay is six) per programmed
// byte, against the least that the protocol's own per-page transfers take
// with the masters' bit timing, measured by sending one page's transfers
// bare through the same master: for the PLQ the page command and the
// 258-byte data write, for the KSX7310 the page address write, the 258-byte
// page record and one status read.
//
// Run by hand: build/<dir>/benchmarks/flashpen_bench

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "benchmarks/CountingPortIo.h"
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
        counting.accesses = 0;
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

void Report(const char* what, long accesses, double units, long leastAccesses, double leastUnits) {
    std::printf("%s\n", what);
    std::printf("  port accesses per byte: %.2f (least %.2f, %.2f %%)\n", double(accesses) / kImageBytes,
                double(leastAccesses) / kImageBytes, 100.0 * accesses / leastAccesses);
    std::printf("  delay units per byte:   %.2f (least %.2f, %.2f %%)\n", units / kImageBytes, leastUnits / kImageBytes,
                100.0 * units / leastUnits);
}

int RunPlq() {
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

    // One page's transfers, bare, on the chip in ISP mode.
    if (!isp.enter_isp()) return 1;
    pins.Reset();
    pen->IspSendBuf[0] = 0xA0;
    pen->IspSendBuf[1] = 0x00;
    tongxun.IicWriteBlock(0x96, 2, true);
    for (int i = 0; i < 257; ++i) pen->IspSendBuf[static_cast<size_t>(i)] = 0xFF;
    tongxun.IicWriteBlock(0x94, 257, true);
    const long leastAccesses = pins.counting.accesses * kPages;
    const double leastUnits = pins.Units() * kPages;

    pins.Reset();
    isp.program_chip();
    Report("PLQ830M, 64 KB by program_chip:", pins.counting.accesses, pins.Units(), leastAccesses, leastUnits);
    std::printf("  result: %s; flash %s the image\n", status.operation.c_str(),
                std::equal(chip.Bank(0).begin(), chip.Bank(0).end(), pen->ImageBuf.Data.begin()) ? "equals" : "differs from");
    return status.operation == "Write Ok" ? 0 : 1;
}

int RunKsx() {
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

    // One page's transfers, bare.
    ksx.LinkCheck();
    ksx.BuildPageTable(0xFFFF);
    pins.Reset();
    auto& buf = ksx.WriteBuf();
    buf[0] = 0x96;
    buf[1] = 0x92;
    buf[2] = 0;
    buf[3] = 0;
    ksx.IicWrite(4, 3);
    pen->KsxPage = 0;
    ksx.IicWritePage(258, 3);
    ksx.IicRead(0x94, 0x90, 1);
    const long leastAccesses = pins.counting.accesses * kPages;
    const double leastUnits = pins.Units() * kPages;
    engine.Flash().EraseAll();

    pins.Reset();
    pen->KsxLastAddress = 0xFFFF;
    bool ok = ksx.LinkCheck() && ksx.EraseFlash();
    ksx.BuildPageTable(0xFFFF);
    ok = ok && ksx.ProgramBank(0);
    const int pc = ksx.CalcCrc();
    const int mcu = ksx.ReadCrc(0);
    ksx.LeaveIsp();
    Report("KSX7310 bank 1, 64 KB by the ISP engine:", pins.counting.accesses, pins.Units(), leastAccesses, leastUnits);
    ok = ok && pc == mcu;
    std::printf("  result: CRC 0x%X on the PC, 0x%X on the MCU; %s\n", pc, mcu, ok ? "ok" : "failed");
    return ok ? 0 : 1;
}

}  // namespace

int main() {
    const int plq = RunPlq();
    const int ksx = RunKsx();
    return plq != 0 || ksx != 0 ? 1 : 0;
}
