// A fast-mode preliminary error-count search (CAS 3-4, MCLK 166: 31 points
// of 10 words, method 0) on the simulated board's SDRAM interface, measured
// against the least its protocols need (benchmarks/ProtocolMinimum.h has the
// formulas):
// - the register accesses the scaler saw over the printer port against the
//   sweep's own sequence for each point (the timing, the capture setup, the
//   apply with its busy reads, the memory test, one write and read per byte
//   compared);
// - over the printer port, the port writes and status reads against the
//   wire's minimum for that bus traffic (2 writes per clock pulse, 1 per
//   change of SDA; 1 status read per bit read or acknowledge);
// - over the USB bridge, the requests against the request table's minimum
//   for the register work of the printer-port sweep (2 OUT blocks per
//   register write; 1 OUT block and 1 IN reply per run of reads with no
//   write between: one bridge read returns many registers, so reads of one
//   register again or of the next one join a run, busy polls included).
// Counts are the same in every run; host times are the least and the median
// of several runs, the delay loops off.
//
// Run by hand: build/<dir>/benchmarks/phase_search_bench

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchmarks/CountingPortIo.h"
#include "benchmarks/ProtocolMinimum.h"
#include "benchmarks/QuietHost.h"
#include "benchmarks/RunFigures.h"
#include "board/Scaler.h"
#include "board/SdramInterface.h"
#include "board/SimBoard.h"
#include "link/BoardLink.h"
#include "link/LinkKind.h"
#include "link/Pacer.h"
#include "link/SlaveAddress.h"
#include "platform/Clock.h"
#include "device/PhaseSearchEngine.h"

namespace {

using namespace bench_support;

constexpr uint8_t kCasStart = 3, kCasEnd = 4;

// Counts every register write and read the scaler takes; attached before
// any other block, it sees each one and takes none.
class RegisterCounter : public board::ScalerHooks {
public:
    explicit RegisterCounter(board::Scaler& scaler) : scaler_(scaler) { scaler_.Attach(this); }
    ~RegisterCounter() override { scaler_.Detach(this); }
    bool Fetch(board::Scaler&, uint8_t, uint8_t&) override {
        ++reads;
        return false;
    }
    bool Store(board::Scaler&, uint8_t, uint8_t) override {
        ++writes;
        return false;
    }
    long reads = 0;
    long writes = 0;

private:
    board::Scaler& scaler_;
};

// The sweep's sequence for one point: the timing (page, type and CAS, clock,
// four delays), the capture setup (0x6C, three 0x6D, 0x28, page 3, 0xA1,
// page 4), the apply (page, 0x93, the busy reads of 0xB5, 0x83), the memory
// test (per word and lane: the write of 31 registers, the check's 71 writes
// and one write and read per byte compared: two per group of four, one in a
// group that fails at its first byte, each failed group counting one error),
// and 0x28 again.
struct Accesses {
    long writes = 0;
    long reads = 0;
};
Accesses PrescribedPoint(int busyReads, int words, const std::array<uint32_t, 4>& failedGroups, int lanes) {
    Accesses a;
    a.writes = 7 + 8 + 3 + 1;
    a.reads = busyReads + 1;
    for (int lane = 0; lane < lanes; ++lane) {
        const long failed = failedGroups[lane];
        a.writes += words * (31 + 71 + 8) - failed;
        a.reads += words * 8 - failed;
    }
    return a;
}

vex::PhaseInputs Inputs() {
    vex::PhaseInputs inputs;
    inputs.mclk = 166.0f;
    inputs.fastMode = true;
    inputs.fastModeTimes = 10;
    inputs.type = vex::SdramType::OnePcs2Mx32;
    inputs.logName = "bench";
    return inputs;
}

// One sweep on a fresh board over one link, with what it took.
struct Sweep {
    bool completed = false;
    int points = 0;
    int passing = 0;
    Accesses scaler;
    Accesses prescribed;
    long portWrites = 0, portReads = 0;
    WireMinimum wire;
    BridgeMinimum needed;  // for the register work of this sweep
    long outBlocks = 0, inReplies = 0;
    double seconds = 0;
};

Sweep RunSweep(int commType, const std::filesystem::path& folder) {
    const vex::PhaseInputs inputs = Inputs();
    const int lanes = vex::PhaseLanesCompared(inputs.type);
    const int words = vex::PhaseMemoryTestWords(inputs);
    Sweep sweep;
    sweep.points = vex::PhasePointsPerMethod(kCasStart, kCasEnd, inputs.mclk);

    board::SimBoard board;
    RegisterCounter counter(board.scaler);
    board::SdramInterface sdram(board.scaler);
    sdram.keepLog = false;
    // D0 and D1 read right from delay 8 to 20 at CAS 3, clock delay 0.
    for (int lane = 0; lane < 2; ++lane) sdram.SetGoodDelays(lane, kCasStart, 0, 0, 8, 20);
    CountingPortIo port(board.printerPort);
    QuietHost host;
    platform::ManualClock clock;
    vex::Pacer pacer(0);  // the delay loops off
    vex::BoardLink link(host, clock, pacer, port, board.usbBridge, [](int) { return std::string("/nonexistent"); });
    vex::SetCommType(link, commType);
    vex::PhaseSearchEngine engine(link, clock);

    board.pcBus.ClearLog();
    board.usbBridge.ClearLog();
    const auto start = std::chrono::steady_clock::now();
    const vex::PhaseSweepResult result = engine.SweepErrors(inputs, kCasStart, kCasEnd, 0, folder);
    sweep.seconds = SecondsSince(start);
    sweep.completed = result.completed && engine.records.measured[0][0] == sweep.points;
    if (!sweep.completed) {
        std::fprintf(stderr, "the sweep did not complete: %s\n", result.message.c_str());
        return sweep;
    }

    // The sweep's own start (page 4, 0xA2, the apply), then every point.
    sweep.prescribed = {2 + 3, sdram.busyReads + 1};
    for (int i = 0; i < sweep.points; ++i) {
        std::array<uint32_t, 4> failed{};
        for (int lane = 0; lane < 4; ++lane) failed[lane] = engine.records.sets[lane][0][i].result;
        sweep.passing += failed[0] == 0 && failed[1] == 0;
        const Accesses point = PrescribedPoint(sdram.busyReads, words, failed, lanes);
        sweep.prescribed.writes += point.writes;
        sweep.prescribed.reads += point.reads;
    }
    sweep.scaler = {counter.writes, counter.reads};
    sweep.portWrites = port.writes;
    sweep.portReads = port.reads;
    sweep.wire = BitBangMinimum(board.pcBus.Log());
    sweep.needed = BridgeRequestMinimum(board.pcBus.Transactions(), vex::kDefaultSlaveAddress, true);
    for (const auto& exchange : board.usbBridge.Log()) (exchange.in ? sweep.inReplies : sweep.outBlocks) += 1;
    return sweep;
}

}  // namespace

int main() {
    const vex::PhaseInputs inputs = Inputs();
    char folderName[] = "/tmp/phase_search_bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder = folderName;
    int errors = 0;

    std::printf("Fast-mode preliminary error-count search, CAS %d-%d, MCLK %.0f: %d points of %d words, %d lanes\n",
                kCasStart, kCasEnd, inputs.mclk, vex::PhasePointsPerMethod(kCasStart, kCasEnd, inputs.mclk),
                vex::PhaseMemoryTestWords(inputs), vex::PhaseLanesCompared(inputs.type));

    // Printer port.
    const Sweep port = RunSweep(vex::kCommIic, folder);
    if (!port.completed) return 1;
    const long accesses = port.scaler.writes + port.scaler.reads;
    const long prescribed = port.prescribed.writes + port.prescribed.reads;
    std::printf("\nPrinter port (%d of %d points passing)\n", port.passing, port.points);
    std::printf("  register accesses    %8ld (%ld writes, %ld reads): %.1f per point\n", accesses, port.scaler.writes,
                port.scaler.reads, static_cast<double>(accesses) / port.points);
    std::printf("  the sweep's own      %8ld (%ld writes, %ld reads): ratio %.3f\n", prescribed, port.prescribed.writes,
                port.prescribed.reads, RatioTo(accesses, prescribed));
    const long portAccesses = port.portWrites + port.portReads;
    std::printf("  port accesses        %8ld (%ld writes, %ld status reads): %.1f per register access\n", portAccesses,
                port.portWrites, port.portReads, static_cast<double>(portAccesses) / accesses);
    std::printf("  the wire's minimum   %8ld (%ld writes, %ld status reads): %.1f per register access\n",
                port.wire.Accesses(), port.wire.writes, port.wire.reads,
                static_cast<double>(port.wire.Accesses()) / accesses);
    std::printf("  ratio %.3f (writes %.3f, status reads %.3f)\n",
                RatioTo(portAccesses, port.wire.Accesses()), RatioTo(port.portWrites, port.wire.writes),
                RatioTo(port.portReads, port.wire.reads));
    if (accesses != prescribed) ++errors;
    std::vector<double> portTimes{port.seconds};
    for (int run = 1; run < kRuns; ++run) portTimes.push_back(RunSweep(vex::kCommIic, folder).seconds);
    const MinMedian pt = MinAndMedian(portTimes);
    std::printf("  host time %.3f / %.3f s (min / median of %d)\n", pt.minimum, pt.median, kRuns);

    // USB bridge: the same register work.
    const Sweep usb = RunSweep(vex::kCommUsb, folder);
    if (!usb.completed) return 1;
    const long requests = usb.outBlocks + usb.inReplies;
    const BridgeMinimum& needed = port.needed;
    std::printf("\nUSB bridge (%d of %d points passing)\n", usb.passing, usb.points);
    std::printf("  requests             %8ld (%ld OUT blocks, %ld IN replies): %.3f per register access\n", requests,
                usb.outBlocks, usb.inReplies, static_cast<double>(requests) / accesses);
    std::printf("  the table's minimum  %8ld (%ld OUT blocks, %ld IN replies): %.3f per register access\n",
                needed.Requests(), needed.outBlocks, needed.inReplies,
                static_cast<double>(needed.Requests()) / accesses);
    std::printf("  ratio %.3f\n", RatioTo(requests, needed.Requests()));
    std::vector<double> usbTimes{usb.seconds};
    for (int run = 1; run < kRuns; ++run) usbTimes.push_back(RunSweep(vex::kCommUsb, folder).seconds);
    const MinMedian ut = MinAndMedian(usbTimes);
    std::printf("  host time %.3f / %.3f s (min / median of %d)\n", ut.minimum, ut.median, kRuns);

    std::filesystem::remove_all(folder);
    return errors == 0 && ratiosBelowMinimum == 0 ? 0 : 1;
}
