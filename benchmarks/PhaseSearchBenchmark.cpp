// A fast-mode preliminary error-count search (CAS 3-4, MCLK 166: 31 points
// of 10 words, method 0) on the simulated board's SDRAM interface, over the
// printer port and over the USB bridge, measured: the register accesses
// per sweep point the scaler saw against the number the sweep's sequence
// gives for that point; the bus transactions per register access against
// the link's minimum (over I2C two writes per register write, a write and a
// read per register read; over the bridge two writes per register write and
// one read per register read); and, over the printer port with the delay
// loops off, the host CPU time per port access against a bare port write.
// Figures of one run; nothing is asserted on time.
//
// Run by hand: build/<dir>/benchmarks/phase_search_bench

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "benchmarks/CountingPortIo.h"
#include "board/Scaler.h"
#include "board/SdramInterface.h"
#include "board/SimBoard.h"
#include "link/BoardLink.h"
#include "link/LptI2cMaster.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "device/PhaseSearchEngine.h"

namespace {

using bench_support::CountingPortIo;

class QuietHost : public vex::LinkHost {
public:
    int ComPortIndex() override { return 0; }
    int BaudIndex() override { return 2; }
    void MessageBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void Log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

// Counts every register write and read the scaler takes; attached before
// any other block, it sees each one and takes none.
class RegisterCounter : public board::ScalerHooks {
public:
    explicit RegisterCounter(board::Scaler& scaler) : scaler_(scaler) { scaler_.Attach(this); }
    ~RegisterCounter() override { scaler_.Detach(this); }
    // A read of the register after the one just read continues the same
    // read transfer (the bridge fetches a block per register read).
    bool Fetch(board::Scaler&, uint8_t reg, uint8_t&) override {
        ++bytesRead;
        if (!(lastWasRead_ && reg == static_cast<uint8_t>(lastRead_ + 1))) ++reads;
        lastWasRead_ = true;
        lastRead_ = reg;
        return false;
    }
    bool Store(board::Scaler&, uint8_t, uint8_t) override {
        ++writes;
        lastWasRead_ = false;
        return false;
    }
    long reads = 0;
    long writes = 0;
    long bytesRead = 0;

private:
    board::Scaler& scaler_;
    bool lastWasRead_ = false;
    uint8_t lastRead_ = 0;
};

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// I2C transfers on the bus log: each START or repeated START opens one.
long I2cTransfers(const board::I2cBus& bus) {
    long transfers = 0;
    for (const auto& token : bus.Log()) transfers += token == "S" || token == "Sr";
    return transfers;
}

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

}  // namespace

int main() {
    constexpr uint8_t kCasStart = 3, kCasEnd = 4;
    vex::PhaseInputs inputs;
    inputs.mclk = 166.0f;
    inputs.fastMode = true;
    inputs.fastModeTimes = 10;
    inputs.type = vex::SdramType::OnePcs2Mx32;
    inputs.logName = "bench";
    const int lanes = vex::PhaseLanesCompared(inputs.type);
    const int points = vex::PhasePointsPerMethod(kCasStart, kCasEnd, inputs.mclk);
    const int words = vex::PhaseMemoryTestWords(inputs);

    char folderName[] = "/tmp/phase_search_bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder = folderName;
    int errors = 0;

    std::printf("Fast-mode preliminary error-count search, CAS %d-%d, MCLK %.0f: %d points of %d words, %d lanes\n",
                kCasStart, kCasEnd, inputs.mclk, points, words, lanes);
    for (const int commType : {vex::kCommIic, vex::kCommUsb}) {
        const bool usb = commType == vex::kCommUsb;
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
        link.SetCommType(commType);
        vex::PhaseSearchEngine engine(link, clock);

        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        const double start = CpuSeconds();
        const vex::PhaseSweepResult result = engine.SweepErrors(inputs, kCasStart, kCasEnd, 0, folder);
        const double cpu = CpuSeconds() - start;
        if (!result.completed || engine.records.lastIndex != points - 1) {
            ++errors;
            std::fprintf(stderr, "the sweep did not complete: %s\n", result.message.c_str());
            continue;
        }

        // The sweep's own start (page 4, 0xA2, the apply), then every point.
        Accesses prescribed{2 + 3, sdram.busyReads + 1};
        int passing = 0;
        for (int i = 0; i < points; ++i) {
            std::array<uint32_t, 4> failed{};
            for (int lane = 0; lane < 4; ++lane) failed[lane] = engine.records.sets[lane][0][i].result;
            passing += failed[0] == 0 && failed[1] == 0;
            const Accesses point = PrescribedPoint(sdram.busyReads, words, failed, lanes);
            prescribed.writes += point.writes;
            prescribed.reads += point.reads;
        }
        const long accesses = counter.writes + counter.reads;
        const long prescribedAccesses = prescribed.writes + prescribed.reads;
        std::printf("\n%s (%d of %d points passing)\n", usb ? "USB bridge" : "Printer port", passing, points);
        std::printf("  register accesses        %ld (%ld writes, %ld reads of %ld bytes): %.1f per point\n", accesses,
                    counter.writes, counter.reads, counter.bytesRead, static_cast<double>(accesses) / points);
        std::printf("  sequence's own           %ld (%ld writes, %ld reads): %.1f per point (ratio %.3f)\n",
                    prescribedAccesses, prescribed.writes, prescribed.reads,
                    static_cast<double>(prescribedAccesses) / points,
                    static_cast<double>(accesses) / static_cast<double>(prescribedAccesses));
        if (usb) {
            long outs = 0, ins = 0;
            for (const auto& exchange : board.usbBridge.Log()) (exchange.in ? ins : outs) += 1;
            const long minimum = 2 * counter.writes + counter.reads;
            std::printf("  bridge transfers         %ld (%ld writes, %ld reads): %.3f per register access\n", outs + ins,
                        outs, ins, static_cast<double>(outs + ins) / accesses);
            std::printf("  link's minimum           %ld: %.3f per register access (ratio %.3f)\n", minimum,
                        static_cast<double>(minimum) / accesses,
                        static_cast<double>(outs + ins) / static_cast<double>(minimum));
        } else {
            const long transfers = I2cTransfers(board.pcBus);
            const long minimum = 2 * (counter.writes + counter.reads);
            std::printf("  I2C transfers            %ld: %.3f per register access\n", transfers,
                        static_cast<double>(transfers) / accesses);
            std::printf("  link's minimum           %ld: %.3f per register access (ratio %.3f)\n", minimum,
                        static_cast<double>(minimum) / accesses,
                        static_cast<double>(transfers) / static_cast<double>(minimum));
            // A bare loop of as many writes on the board's port: SCL high
            // written again on the idle bus, no edge on the wire.
            const double bareStart = CpuSeconds();
            for (long i = 0; i < port.accesses; ++i)
                board.printerPort.WritePort(vex::LptI2cMaster::kControlPort, 0x08);
            const double bare = (CpuSeconds() - bareStart) / static_cast<double>(port.accesses);
            const double perAccess = cpu / static_cast<double>(port.accesses);
            std::printf("  port accesses            %ld: %.1f per register access\n", port.accesses,
                        static_cast<double>(port.accesses) / accesses);
            std::printf("  CPU per port access      %.1f ns; bare PortIo write %.1f ns (ratio %.2f)\n", perAccess * 1e9,
                        bare * 1e9, bare > 0 ? perAccess / bare : 0.0);
        }
        // Over the bridge the scaler gives out more bytes than the sequence
        // reads (see the reads line); only the printer port must match.
        if (!usb && accesses != prescribedAccesses) ++errors;
    }
    std::filesystem::remove_all(folder);
    return errors == 0 ? 0 : 1;
}
