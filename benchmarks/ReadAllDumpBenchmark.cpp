// The read-all dump of the 17-page model on the simulated board, measured:
// over the printer port, the port accesses per register read against what
// the I2C transfers themselves need, and the host time per port access
// against a bare port write; over the USB bridge, the requests per register.
//
// Run by hand: build/<dir>/benchmarks/readall_dump_benchmark

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/SimulatedScaler.h"
#include "bench/ReadAllDump.h"
#include "benchmarks/CountingPortIo.h"
#include "link/AccessPortTable.h"
#include "board/SimBoard.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "link/ScalerModels.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"

namespace {

constexpr uint8_t kScalerType = 9;  // the 17-page 6695HF

using bench_support::CountingPortIo;

// A port that goes nowhere: the cost of the port interface alone.
class BarePortIo : public platform::PortIo {
public:
    void WritePort(uint16_t, uint8_t value) override { last = value; }
    std::optional<uint8_t> ReadPort(uint16_t) override { return last; }
    volatile uint8_t last = 0;
};

class QuietHost : public vex::LinkHost {
public:
    int ComPortIndex() override { return 0; }
    int BaudIndex() override { return 2; }
    void MessageBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void Log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

// What the dump read, counted from its text: plain registers (and index
// registers) one value per line, port lists one value per byte.
struct DumpCount {
    long lines = 0;
    long values = 0;
};

DumpCount CountDump(const std::string& text) {
    DumpCount count;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        ++count.lines;
        const std::string values = line.substr(colon + 1);
        if (values.empty()) continue;
        count.values += 1;
        for (char c : values) count.values += c == ',' ? 1 : 0;
    }
    return count;
}

// Bytes and conditions on the bus, from its log: the clock pulses the
// transfers need (nine per byte) and the START, repeated START and STOP
// conditions.
struct BusCount {
    long bytes = 0;
    long conditions = 0;
    long registerReads = 0;  // [slave, 0x41, register]: one register read each
};

BusCount CountBus(const std::vector<std::string>& transactions) {
    BusCount count;
    for (const std::string& transaction : transactions) {
        if (transaction.find(" 41+ ") != std::string::npos) ++count.registerReads;
        size_t start = 0;
        while (start < transaction.size()) {
            size_t end = transaction.find(' ', start);
            if (end == std::string::npos) end = transaction.size();
            const std::string token = transaction.substr(start, end - start);
            start = end + 1;
            if (token == "S" || token == "Sr" || token == "P") {
                ++count.conditions;
            } else if (!token.empty() && token[0] != '!') {
                ++count.bytes;
            }
        }
    }
    return count;
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

int main() {
    const vex::ScalerModelRow& row = *vex::ScalerModelRowOf(kScalerType);
    board::SimBoard board(board::ScalerModelOf(row.chipId, row.pageCount, row.pageSelectRegister));
    vex::SimulatedScalerBlocks blocks;
    {
        const auto lock = board.Lock();
        blocks = vex::AttachSimulatedScalerBlocks(board.scaler, kScalerType);
    }
    CountingPortIo port(board.printerPort);
    QuietHost host;
    platform::ManualClock clock;  // the dump's fixed waits cost no host time here
    vex::Pacer pacer(0);
    vex::BoardLink link(host, clock, pacer, port, board.usbBridge, [](int) { return std::string("/nonexistent"); });
    link.SetScalerType(kScalerType);
    const int32_t slot = vex::ModelSlotFor(kScalerType);

    // Printer port.
    link.SetCommType(vex::kCommIic);
    board.pcBus.ClearLog();
    vex::ReadAllDump dump(link, clock);
    const auto started = std::chrono::steady_clock::now();
    const std::string text = dump.Run(kScalerType, slot, {});
    const double dumpSeconds = Seconds(std::chrono::steady_clock::now() - started);
    const DumpCount dumped = CountDump(text);
    const BusCount bus = CountBus(board.pcBus.Transactions());
    const long accesses = port.accesses;

    // A bare port write, through the interface to a port that goes nowhere.
    constexpr long kBareWrites = 2000000;
    BarePortIo bare;
    platform::PortIo& barePort = bare;
    const auto bareStart = std::chrono::steady_clock::now();
    for (long i = 0; i < kBareWrites; ++i) barePort.WritePort(0x378, static_cast<uint8_t>(i));
    const double bareSeconds = Seconds(std::chrono::steady_clock::now() - bareStart);

    std::printf("Read-all dump of the %s (%d pages) on the simulated board\n\n", row.name,
                vex::AccessPortPageCount(slot));
    std::printf("Printer port\n");
    std::printf("  dump lines %ld, values %ld, register reads on the bus %ld\n", dumped.lines, dumped.values,
                bus.registerReads);
    std::printf("  port accesses             %ld (%.1f per register read)\n", accesses,
                static_cast<double>(accesses) / static_cast<double>(bus.registerReads));
    const long clockPulses = 9 * bus.bytes;
    std::printf("  the protocol's own count  %ld bytes = %ld clock pulses, %ld conditions (%.1f pulses per register read)\n",
                bus.bytes, clockPulses, bus.conditions,
                static_cast<double>(clockPulses) / static_cast<double>(bus.registerReads));
    std::printf("  port accesses per clock pulse %.2f\n",
                static_cast<double>(accesses) / static_cast<double>(clockPulses + bus.conditions));
    std::printf("  host time %.3f s: %.0f ns per port access, a bare port write %.0f ns\n", dumpSeconds,
                1e9 * dumpSeconds / static_cast<double>(accesses), 1e9 * bareSeconds / kBareWrites);

    // USB bridge.
    link.SetCommType(vex::kCommUsb);
    board.usbBridge.ClearLog();
    const std::string usbText = dump.Run(kScalerType, slot, {});
    const long requests = static_cast<long>(board.usbBridge.Log().size());
    std::printf("\nUSB bridge\n");
    std::printf("  requests %ld: %.2f per dumped value, %.2f per dump line\n", requests,
                static_cast<double>(requests) / static_cast<double>(dumped.values),
                static_cast<double>(requests) / static_cast<double>(dumped.lines));
    std::printf("  the same file as over the printer port: %s\n", usbText == text ? "yes" : "NO");
    return usbText == text ? 0 : 1;
}
