// The read-all dump of the 17-page model on the simulated board, measured
// against the least its protocols need (benchmarks/ProtocolMinimum.h has the
// formulas):
// - over the printer port, the port writes and status reads against the
//   wire's minimum for the bus traffic of the dump (2 writes per clock
//   pulse, 1 per change of SDA; 1 status read per bit read or acknowledge);
// - over the USB bridge, the requests against the request table's minimum
//   for the same work (2 OUT blocks per register write, 1 OUT block and 1 IN
//   reply per run of up to 1023 register reads);
// - the user's time: the dump as the program runs it, on the real clock and
//   with the pacer at its default, and how much of it is the fixed waits the
//   protocol asks for: the user's time less the same dump's with the waits
//   left out, of which the clock's sleeps between steps are timed as they
//   happen and the rest is the pacer's busy-waits between transfers.
// Counts are the same in every run; times are the least and the median of
// several runs.
//
// Run by hand: build/<dir>/benchmarks/readall_dump_benchmark

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/SimulatedScaler.h"
#include "benchmarks/CountingPortIo.h"
#include "benchmarks/ProtocolMinimum.h"
#include "benchmarks/QuietHost.h"
#include "benchmarks/RunFigures.h"
#include "board/SimBoard.h"
#include "device/ReadAllDump.h"
#include "link/AccessPortTable.h"
#include "link/BoardLink.h"
#include "link/IicSpeed.h"
#include "link/LinkKind.h"
#include "link/Pacer.h"
#include "link/ScalerModels.h"
#include "link/SlaveAddress.h"
#include "platform/Clock.h"

namespace {

using namespace bench_support;

constexpr uint8_t kScalerType = 9;  // the 17-page 6695HF
constexpr int kUserRuns = 3;        // each takes seconds

// The real clock, adding up the time its sleeps took.
class SleepTimingClock final : public platform::Clock {
public:
    uint32_t TickCount() override { return clock_.TickCount(); }
    int64_t PerformanceCounter() override { return clock_.PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return clock_.PerformanceFrequency(); }
    void Sleep(uint32_t ms) override {
        const auto start = std::chrono::steady_clock::now();
        clock_.Sleep(ms);
        slept += SecondsSince(start);
    }
    double slept = 0;

private:
    platform::SteadyClock clock_;
};

struct Board {
    Board() : sim(board::ScalerModelOf(Row().chipId, Row().pageCount, Row().pageSelectRegister)) {
        const auto lock = sim.Lock();
        blocks = vex::AttachSimulatedScalerBlocks(sim.scaler, kScalerType);
    }
    static const vex::ScalerModelRow& Row() { return *vex::ScalerModelRowOf(kScalerType); }

    board::SimBoard sim;
    vex::SimulatedScalerBlocks blocks;
};

// One dump on a link of its own over the board's port and bridge.
std::string Dump(Board& b, platform::PortIo& port, platform::Clock& clock, vex::Pacer& pacer, int commType) {
    QuietHost host;
    vex::BoardLink link(host, clock, pacer, port, b.sim.usbBridge, [](int) { return std::string("/nonexistent"); });
    link.SetScalerType(kScalerType);
    vex::SetCommType(link, commType);
    // The printer port's edge delay at the program's default "IIC Speed".
    link.SetEdgeDelay(vex::IicDelayFactorForPosition(2));
    vex::ReadAllDump dump(link, clock);
    return dump.Run(kScalerType, vex::ModelSlotFor(kScalerType), {}).text;
}

long LinesOf(const std::string& text) {
    long lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// Prints the times and returns their median.
double PrintTimes(const char* what, const std::vector<double>& seconds) {
    const MinMedian t = MinAndMedian(seconds);
    std::printf("  %-40s %.3f / %.3f s (min / median of %zu)\n", what, t.minimum, t.median, seconds.size());
    return t.median;
}

}  // namespace

int main() {
    Board b;
    std::printf("Read-all dump of the %s (%d pages) on the simulated board\n", Board::Row().name,
                vex::AccessPortPageCount(vex::ModelSlotFor(kScalerType)));

    // Printer port: the traffic of one dump, then its host time with the
    // waits left out.
    CountingPortIo port(b.sim.printerPort);
    platform::ManualClock manual;
    vex::Pacer noPacing(0);
    b.sim.pcBus.ClearLog();
    const std::string text = Dump(b, port, manual, noPacing, vex::kCommIic);
    const std::vector<std::string> transactions = b.sim.pcBus.Transactions();
    const WireMinimum wire = BitBangMinimum(b.sim.pcBus.Log());
    const BridgeMinimum needed = BridgeRequestMinimum(transactions, vex::kDefaultSlaveAddress, true);
    const double reads = static_cast<double>(needed.registerReads);
    std::printf("\nPrinter port: %ld lines, %ld register reads and %ld register writes on the bus\n", LinesOf(text),
                needed.registerReads, needed.registerWrites);
    std::printf("  port accesses     %9ld (%ld writes, %ld status reads): %.1f per register read\n", port.Accesses(),
                port.writes, port.reads, port.Accesses() / reads);
    std::printf("  the wire's minimum %8ld (%ld writes, %ld status reads): %.1f per register read\n",
                wire.Accesses(), wire.writes, wire.reads, wire.Accesses() / reads);
    std::printf("  ratio %.3f (writes %.3f, status reads %.3f)\n",
                RatioTo(port.Accesses(), wire.Accesses()), RatioTo(port.writes, wire.writes), RatioTo(port.reads, wire.reads));
    const double portWork =
        PrintTimes("host time, the waits left out", TimedRuns(kRuns, [&] { Dump(b, port, manual, noPacing, vex::kCommIic); }));

    // USB bridge: the requests of one dump against the request table's
    // minimum for the same work.
    b.sim.usbBridge.ClearLog();
    const std::string usbText = Dump(b, port, manual, noPacing, vex::kCommUsb);
    long outs = 0, ins = 0;
    for (const auto& exchange : b.sim.usbBridge.Log()) (exchange.in ? ins : outs) += 1;
    std::printf("\nUSB bridge: the same file as over the printer port: %s\n", usbText == text ? "yes" : "NO");
    std::printf("  requests             %6ld (%ld OUT blocks, %ld IN replies): %.3f per register read\n", outs + ins,
                outs, ins, (outs + ins) / reads);
    std::printf("  the table's minimum  %6ld (%ld OUT blocks, %ld IN replies): %.3f per register read\n",
                needed.Requests(), needed.outBlocks, needed.inReplies, needed.Requests() / reads);
    std::printf("  ratio %.3f\n", RatioTo(outs + ins, needed.Requests()));
    const double usbWork =
        PrintTimes("host time, the waits left out", TimedRuns(kRuns, [&] { Dump(b, port, manual, noPacing, vex::kCommUsb); }));

    // The user's time: the real clock and the pacer at its default.
    std::printf("\nThe user's time, real clock and pacer at its default\n");
    for (const int commType : {vex::kCommIic, vex::kCommUsb}) {
        std::vector<double> total, sleeps;
        for (int run = 0; run < kUserRuns; ++run) {
            SleepTimingClock clock;
            vex::Pacer pacer;
            const auto start = std::chrono::steady_clock::now();
            Dump(b, port, clock, pacer, commType);
            total.push_back(SecondsSince(start));
            sleeps.push_back(clock.slept);
        }
        const MinMedian t = MinAndMedian(total), slept = MinAndMedian(sleeps);
        const double waits = t.median - (commType == vex::kCommUsb ? usbWork : portWork);
        std::printf("  %-13s %.2f / %.2f s (min / median of %d): fixed waits %.2f s, %.0f %% of it (sleeps %.2f s, "
                    "busy-waits %.2f s)\n",
                    commType == vex::kCommUsb ? "USB bridge" : "printer port", t.minimum, t.median, kUserRuns, waits,
                    100.0 * waits / t.median, slept.median, waits - slept.median);
    }
    return usbText == text && ratiosBelowMinimum == 0 ? 0 : 1;
}
