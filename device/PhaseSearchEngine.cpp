/*
 * Runs the SDRAM phase search over the board link: for each method, CAS latency (in steps of 2)
 * and data delay it writes the page-4 timing registers, makes the scaler take them over by polling
 * a status bit, then measures the point. A point is measured either by a memory test, which writes
 * byte patterns through the access port per lane and reads them back to count errors, or by
 * repeated CRC captures that must all match. Each public operation holds the bus mutex and starts
 * a fresh RegisterRun in run_; the private helpers reach it through Run() and check Ok() to stop
 * at the first failed access. Points go into records and per-method log text, and the log files
 * are checked before the bus is touched and written once per method.
 */
#include "device/PhaseSearchEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "device/SdramInterface.h"
#include "device/BoardBusLink.h"
#include "device/BusRun.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

namespace vex {

namespace {

using namespace sdram;

// One byte per group of four: in WriteLane and CheckLane both bytes of a lane in group g carry
// kPatterns[g].
constexpr uint8_t kPatterns[4] = {0x33, 0x55, 0xAA, 0xCC};
// Highest data-delay register value; PhaseDelaySteps caps at it and VerifyPhase's right scan keeps
// every delay at or below it.
constexpr int kMaxDelay = 31;

// printf-style text through a 160-byte buffer; vsnprintf cuts off anything past 159 characters,
// which every header and line built here stays under.
std::string Format(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A log file: its header and lines collect here and go to disk in one piece
// when its method has ended.
struct LogFile {
    std::filesystem::path path;
    std::string text;
};

// The logs of every method of a sweep, each checked before the first
// register access without creating anything, so a file that cannot be
// written stops the sweep before the bus is touched and leaves the folder
// as it was. Empty with a message naming the file when one cannot be.
std::vector<std::vector<LogFile>> PlanLogs(const std::filesystem::path& folder, int methods,
                                           const std::vector<std::pair<std::string, std::string>>& names,
                                           const std::string& logName, std::string& message) {
    // One list per method, indexed the way Sweep indexes logs[m].
    std::vector<std::vector<LogFile>> logs(methods);
    for (int m = 0; m < methods; ++m) {
        for (const auto& [prefix, header] : names) {
            // prefix holds "D0-method-" or the like, and the extension after a '|'.
            const size_t bar = prefix.find('|');
            // For prefix "D0-method-|.txt", method 3 and logName "board" this gives
            // "D0-method-3-board.txt".
            const std::string name =
                prefix.substr(0, bar) + std::to_string(m) + "-" + logName + prefix.substr(bar + 1);
            LogFile log{folder / name, header};
            // The first file that cannot be written ends the planning with an empty result; Sweep
            // sees the empty vector and returns before it locks the bus.
            if (!platform::CanWriteFileAtomically(log.path, &message)) return {};
            logs[m].push_back(std::move(log));
        }
    }
    return logs;
}

// Writes the logs of one method; every log that cannot be written is named
// in `failures`, one line each, and the others are still written (each
// replaces its file whole or leaves it as it was). True when all were.
bool WriteMethodLogs(const std::vector<LogFile>& logs, std::string& failures) {
    bool all = true;
    for (const LogFile& log : logs) {
        std::string error;
        // A written log adds nothing to failures; a failed one still lets the remaining logs be
        // tried.
        if (platform::WriteFileAtomically(log.path, log.text, &error)) continue;
        all = false;
        if (!failures.empty()) failures += "\n";
        failures += error;
    }
    return all;
}

// Records hold 128 points per method, so a larger sweep is refused before anything starts. At 100
// MHz the delay runs 0 to 31 (32 steps): CAS 0 to 6 gives 4 values, 128 points, accepted; CAS 0 to
// 8 gives 5 values, 160 points, refused.
bool ConfirmPoints(uint8_t casStart, uint8_t casEnd, float mclk, std::string& message) {
    if (PhasePointsPerMethod(casStart, casEnd, mclk) <= kPhaseRecordsPerMethod) return true;
    message = "The CAS latency range and MEMORY CLOCK give more than 128 points per method; "
              "narrow the range or raise the clock.";
    return false;
}

}  // namespace

// WriteTiming adds the CAS latency to this code. The switch covers every enumerator; the trailing
// return only serves a value outside the enum.
uint8_t PhaseSdramTypeCode(SdramType type) {
    switch (type) {
        case SdramType::Mcm1M32: return 0xA0;
        case SdramType::TwoPcs2Mx32: return 0xC0;
        case SdramType::OnePcs2Mx32: return 0x80;
        case SdramType::TwoPcs1Mx16: return 0x60;
        case SdramType::OnePcs1Mx16: return 0x20;
    }
    return 0x20;
}

// PhaseBestMethod compares only the first this-many lane widths. The lanes returned here match the
// lanes RunMemoryTest tests for the type.
int PhaseLanesCompared(SdramType type) {
    switch (type) {
        case SdramType::OnePcs1Mx16: return 1;
        case SdramType::TwoPcs2Mx32: return 4;
        default: return 2;  // the 1M32MCM's memory test checks D0 and D1 too
    }
}

// The period is in nanoseconds and a delay step is 0.2 ns. At 166 MHz: 6.024 ns, (6.024 - 0.2) /
// 0.2 = 29.1, ceil gives 30. The negated comparison also sends an infinite or NaN result (a clock
// of 0) to 31; a very fast clock gives 0.
int PhaseDelaySteps(float mclk) {
    const float period = 1000.0f / mclk;
    const float steps = std::ceil((period - 0.2f) / 0.2f);
    // Capped before the cut to a byte, so a slow clock gives 31, not 257 & 0xFF.
    if (!(steps < kMaxDelay)) return kMaxDelay;
    return steps < 0 ? 0 : static_cast<int>(steps);
}

// Only the low byte of fastModeTimes counts: 300 gives 44 words, 256 gives 0 and the test visits
// none.
int PhaseMemoryTestWords(const PhaseInputs& inputs) {
    return inputs.fastMode ? (inputs.fastModeTimes & 0xFF) : 64;
}

int PhasePointsPerMethod(uint8_t casStart, uint8_t casEnd, float mclk) {
    // CAS 1 to 5 gives (5 - 1) / 2 + 1 = 3 values (1, 3, 5); a start past the end gives 0 points,
    // and the sweep then measures nothing.
    const int casValues = casStart > casEnd ? 0 : (casEnd - casStart) / 2 + 1;
    return casValues * (PhaseDelaySteps(mclk) + 1);
}

// .at throws std::out_of_range for a set outside 0 to 4 or a method outside 0 to 7. Only closed
// runs count: a passing run still open at the last measured record is ignored. For results 1 0 0 0
// 1 0 0 the run 1 to 3 wins with width 3 and index 2. Ties keep the earlier run.
std::optional<PhaseWindow> PhaseBestWindow(const PhaseRecords& records, int set, int method) {
    const auto& list = records.sets.at(set).at(method);
    const int last = std::min(records.measured.at(set).at(method), kPhaseRecordsPerMethod) - 1;
    if (last < 0) return std::nullopt;
    int start = -1;
    int bestStart = 0;
    int bestEnd = 0;  // one past the run
    int bestWidth = 0;
    for (int i = 0; i <= last; ++i) {
        if (list[i].result == 0) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            if (i - start > bestWidth) {
                bestWidth = i - start;
                bestStart = start;
                bestEnd = i;
            }
            start = -1;
        }
    }
    PhaseWindow window;
    window.width = bestWidth;
    // The middle rounds down: a run from 2 to 5 (bestEnd 6) gives (2 + 6 - 1) / 2 = 3. With no run
    // at all, record 0's settings are reported with width 0.
    window.index = bestWidth > 0 ? (bestStart + bestEnd - 1) / 2 : 0;
    const PhaseRecord& chosen = list[window.index];
    window.cas = chosen.cas;
    window.dataDelay = chosen.dataDelay;
    window.clockDelay = chosen.clockDelay;
    window.clockInvert = chosen.clockInvert;
    return window;
}

// Example with two lanes: method 0 widths {5, 9} and method 1 widths {6, 6} give method 1, since
// its narrowest lane 6 beats 5. When every method has all compared widths 0, method 0 is returned.
int PhaseBestMethod(const std::array<std::array<int, 4>, kPhaseMethods>& widths, SdramType type) {
    const int lanes = PhaseLanesCompared(type);
    int best = 0;
    int bestLo = 0;
    int bestHi = 0;
    for (int m = 0; m < kPhaseMethods; ++m) {
        const auto first = widths[m].begin();
        const int lo = *std::min_element(first, first + lanes);
        const int hi = *std::max_element(first, first + lanes);
        if (lo > bestLo || (lo == bestLo && hi > bestHi)) {
            best = m;
            bestLo = lo;
            bestHi = hi;
        }
    }
    return best;
}

// Row 100, bank 1, column 8: 100 >> 5 = 3; (100 & 0x1F) * 8 + 1 * 2 + 1 = 35 (0x23); column 8. Bit
// 0 of the middle byte is always set, and row 2047 gives at most 63 in the first byte.
std::array<uint8_t, 3> PackSearchAddress(const SdramAddress& address) {
    return {static_cast<uint8_t>(address.row >> 5),
            static_cast<uint8_t>((address.row & 0x1F) * 8 + address.bank * 2 + 1),
            static_cast<uint8_t>(address.column)};
}

// Selects page 4 and writes the apply start, polls status bit 0 up to kApplyPollBound reads until
// it clears, and only then writes the apply end. The poll also stops as soon as the run fails.
bool SdramApplyTiming(RegisterRun& run) {
    std::lock_guard lock(run.bus.BusMutex());
    if (!run.Write(kPageSelect, kTimingPage) || !run.Write(kApply, kApplyStart)) return false;
    bool ready = false;
    for (int reads = 0; reads < kApplyPollBound && !ready && run.Ok(); ++reads) {
        const uint8_t status = run.Read(kStatus, false);
        // A status that did not come through is no sign of readiness.
        ready = run.Ok() && (status & 0x01) == 0;
    }
    return ready && run.Write(kApply, kApplyEnd);
}

// clock_ is held by reference, so the clock must outlive the engine.
PhaseSearchEngine::PhaseSearchEngine(BoardBus bus, platform::Clock& clock) : link_(LinkBehind(bus)), clock_(clock) {}

// A new run replaces the previous one, so a failure recorded by an earlier operation does not stop
// this one.
RegisterRun& PhaseSearchEngine::StartRun() { return run_.emplace(link_); }

// Creates a run on first use, so the helpers never dereference an empty run_.
RegisterRun& PhaseSearchEngine::Run() { return run_ ? *run_ : StartRun(); }

// The write's outcome is not returned here; callers see failures through Ok().
void PhaseSearchEngine::Write(uint8_t reg, uint8_t value) { Run().Write(reg, value); }

uint8_t PhaseSearchEngine::Read(uint8_t reg) { return Run().Read(reg, false); }

void PhaseSearchEngine::WriteAddress(const std::array<uint8_t, 3>& address) {
    Write(kAddressHigh, address[0]);
    Write(kAddressLow, address[1]);
    Write(kAddressColumn, address[2]);
}

// For each of the four groups, the lane's two bytes sit at port index 8 * group + 2 * lane + half;
// lane 1 uses 2, 3, 10, 11, 18, 19, 26 and 27. Each byte is followed by index 0.
void PhaseSearchEngine::WriteLane(int lane, const std::array<uint8_t, 3>& address) {
    std::lock_guard lock(link_.BusMutex());
    Write(kPageSelect, kTimingPage);
    WriteAddress(address);
    for (int group = 0; group < 4; ++group) {
        for (int half = 0; half < 2; ++half) {
            Write(kPortIndex, static_cast<uint8_t>(8 * group + 2 * lane + half));
            Write(kPortData, kPatterns[group]);
            Write(kPortIndex, 0x00);
        }
    }
    // Index 0, then kPortWrite, then 0 again; CheckLane frames kPortRead the same way.
    Write(kPortIndex, 0x00);
    Write(kPortIndex, kPortWrite);
    Write(kPortIndex, 0x00);
}

// All 32 port bytes are first set to 0xFF, so a compared byte still holds 0xFF rather than the
// written pattern unless the read replaces it.
void PhaseSearchEngine::CheckLane(int lane, const std::array<uint8_t, 3>& address) {
    std::lock_guard lock(link_.BusMutex());
    Write(kPageSelect, kTimingPage);
    WriteAddress(address);
    for (int b = 0; b < 32; ++b) {
        Write(kPortIndex, static_cast<uint8_t>(b));
        Write(kPortData, 0xFF);
    }
    Write(kPortIndex, 0x00);
    Write(kPortIndex, kPortRead);
    Write(kPortIndex, 0x00);
    for (int group = 0; group < 4; ++group) {
        for (int half = 0; half < 2; ++half) {
            Write(kPortIndex, static_cast<uint8_t>(8 * group + 2 * lane + half));
            // The break leaves only the half loop: each group adds at most one error, so a word
            // costs a lane at most 4.
            if (Read(kPortData) != kPatterns[group]) {
                ++laneErrors[lane];
                break;
            }
        }
    }
}

bool PhaseSearchEngine::MemoryTest(const PhaseInputs& inputs) {
    std::lock_guard lock(link_.BusMutex());
    StartRun();
    RunMemoryTest(inputs);
    return Ok();
}

void PhaseSearchEngine::RunMemoryTest(const PhaseInputs& inputs) {
    // Counts start from zero for each test, so they cover one point; lanes the type does not test
    // stay 0.
    laneErrors = {};
    const int words = PhaseMemoryTestWords(inputs);
    int visited = 0;
    // Columns go in steps of 4, giving 64 words per bank. Up to 64 words use only row 0, bank 0;
    // 255 words run through row 0's two banks, then 127 words of row 1. Every loop also stops at
    // the first failed access.
    for (int row = 0; row < 2048 && visited < words && Ok(); ++row) {
        for (int bank = 0; bank < 2 && visited < words && Ok(); ++bank) {
            for (int column = 0; column < 256 && visited < words && Ok(); column += 4, ++visited) {
                const auto address = PackSearchAddress({row, bank, column});
                WriteLane(0, address);
                CheckLane(0, address);
                // OnePcs1Mx16 tests lane 0 only, TwoPcs2Mx32 all four lanes, every other type
                // lanes 0 and 1.
                if (inputs.type != SdramType::OnePcs1Mx16) {
                    WriteLane(1, address);
                    CheckLane(1, address);
                }
                if (inputs.type == SdramType::TwoPcs2Mx32) {
                    for (int lane = 2; lane < 4; ++lane) {
                        WriteLane(lane, address);
                        CheckLane(lane, address);
                    }
                }
            }
        }
    }
}

// Done once before the first point: page 4, control register 0x64, then the first apply.
bool PhaseSearchEngine::StartSweep(PhaseSweepResult& result) {
    Write(kPageSelect, kTimingPage);
    Write(kControl1, 0x64);
    return ApplyPoint(result);
}

// A run that is still Ok means the scaler stayed busy, which is reported as kTimingNotApplied;
// otherwise the link's failure text is kept.
bool PhaseSearchEngine::ApplyPoint(PhaseSweepResult& result) {
    if (SdramApplyTiming(Run())) return true;
    if (Ok()) {
        result.message = kTimingNotApplied;
    } else {
        result.linkFailure = Run().FailureText();
    }
    return false;
}

void PhaseSearchEngine::WriteTiming(uint8_t code, uint8_t cas, int method, uint8_t delay) {
    Write(kPageSelect, kTimingPage);
    // OnePcs2Mx32 (0x80) with CAS 3 writes 0x83. The clock-delay register gets the method number,
    // and all four data-delay registers get the same delay whatever the type.
    Write(kMemType, static_cast<uint8_t>(code + cas));
    Write(kClockDelay, static_cast<uint8_t>(method));  // clock invert 0, clock delay = method
    for (int lane = 0; lane < 4; ++lane) Write(static_cast<uint8_t>(kDataDelay0 + lane), delay);
}

template <class BeforeApply, class MeasurePoint>
PhaseSweepResult PhaseSearchEngine::Sweep(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd, int kind,
                                          const std::filesystem::path& logFolder, const SweepLogNames& logNames,
                                          int firstSet, int lastSet, BeforeApply beforeApply,
                                          MeasurePoint measurePoint) {
    PhaseSweepResult result;
    // A refused range leaves started false and the records untouched.
    if (!ConfirmPoints(casStart, casEnd, inputs.mclk, result.message)) return result;
    const int steps = PhaseDelaySteps(inputs.mclk);
    const uint8_t code = PhaseSdramTypeCode(inputs.type);
    const int methods = kind == 0 ? 1 : kPhaseMethods;
    auto logs = PlanLogs(logFolder, methods, logNames, inputs.logName, result.message);
    if (logs.empty()) return result;

    // The bus stays locked for the whole sweep, all methods included.
    std::lock_guard lock(link_.BusMutex());
    StartRun();
    // The sets hold no record of this sweep yet, and none of an earlier one
    // is taken for it.
    for (int set = firstSet; set <= lastSet; ++set) records.measured[set] = {};
    // Set before StartSweep, so a failure there still reports that the measured counts were
    // cleared.
    result.started = true;
    if (!StartSweep(result)) return result;
    bool stopped = false;
    for (int m = 0; m < methods && !stopped; ++m) {
        int count = 0;
        for (int cas = casStart; cas <= casEnd && !stopped; cas += 2) {
            for (int d = 0; d <= steps; ++d) {
                WriteTiming(code, static_cast<uint8_t>(cas), m, static_cast<uint8_t>(d));
                beforeApply();
                // The point index is count, which restarts at 0 for each method and runs on across
                // CAS values: with CAS 1 and 3 and 32 delays, CAS 3 at delay 0 is index 32. The
                // method goes into clockDelay, and clockInvert and result are 0.
                if (!ApplyPoint(result) || !measurePoint(PhaseRecord{static_cast<uint32_t>(count), 0,
                                                                     static_cast<uint8_t>(cas), static_cast<uint8_t>(m),
                                                                     0, static_cast<uint8_t>(d)},
                                                         m, logs[m], result)) {
                    stopped = true;
                    // The break ends the delay loop; stopped ends the CAS and method loops.
                    break;
                }
                ++count;
                // Updated after every point, so a stop leaves each set counting exactly the points
                // done before it.
                for (int set = firstSet; set <= lastSet; ++set) records.measured[set][m] = count;
            }
        }
        // Each method's logs go to disk as the method ends, so a later stop
        // (or the program's end) keeps what it measured. A method the link or
        // the scaler stopped writes none, and one that measured no point (a
        // CRC capture all zero at its first) has nothing to log: the files of
        // an earlier search stay as they were. A CRC sweep that met an
        // all-zero capture ends its method there with the points before it.
        const bool linkOrScalerStopped = !result.linkFailure.empty() || !result.message.empty();
        if (!linkOrScalerStopped && count > 0 && WriteMethodLogs(logs[m], result.logFailure)) {
            result.methodsLogged.push_back(m);
        }
    }
    // completed is true only when no point stopped the sweep, including a sweep with no points.
    result.completed = !stopped;
    return result;
}

PhaseSweepResult PhaseSearchEngine::SweepErrors(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd,
                                                int kind, const std::filesystem::path& logFolder) {
    // One log per lane, D0 to D3, filling record sets 0 to 3.
    SweepLogNames names;
    for (int lane = 0; lane < 4; ++lane) {
        names.emplace_back(Format("D%d-method-|.txt", lane),
                           Format("index\tError_Times\tSDR_CAS_LATN\tSDR_D%d_DLY\tSDR_CLK_DLY\tSDR_CLK_INV\n", lane));
    }
    // Written before each apply, so the memory test runs under these settings; the page returns to
    // 4 before the apply.
    const auto prepareMemoryTest = [this] {
        Write(kMemoryTestIndex, 0x20);
        Write(kMemoryTestData, 0x00);
        Write(kMemoryTestData, 0x00);
        Write(kMemoryTestData, 0xFF);
        Write(kDisplayControl, 0x2F);
        Write(kPageSelect, kBufferPage);
        Write(kBufferMode, 0x00);
        Write(kPageSelect, kTimingPage);
    };
    // Register 0x0F goes back to the display control after the test. All four lanes get a record,
    // lanes the type skips with 0 errors.
    const auto testPoint = [&](const PhaseRecord& point, int m, std::vector<LogFile>& logs, PhaseSweepResult& result) {
        RunMemoryTest(inputs);
        Write(kDisplayControl, 0x0F);
        // A point the link failed in is not recorded.
        if (!Ok()) {
            result.linkFailure = Run().FailureText();
            return false;
        }
        for (int lane = 0; lane < 4; ++lane) {
            PhaseRecord& record = records.sets[lane][m][point.index];
            record = point;
            record.result = laneErrors[lane];
            // Index, error count, CAS and the three delays in hex, tab separated, one line per
            // point.
            logs[lane].text += Format("%2X\t\t%3X\t\t%2X\t\t%2X\t\t%2X\t\t%2X\n", record.index, record.result,
                                      record.cas, record.dataDelay, record.clockDelay, record.clockInvert);
        }
        return true;
    };
    return Sweep(inputs, casStart, casEnd, kind, logFolder, names, 0, kPhaseCrcSet - 1, prepareMemoryTest, testPoint);
}

// Returns all zero when the run fails, the same value CrcCheck::AccessFailed reports. Bit 7 of the
// test pattern is set for the capture and cleared after it. Buffer bits 4, 5 and 6 write 0x42,
// 0x41 and 0x40, and any other value leaves the mode alone. The waits add up to at least 120 ms
// plus extraWaitMs.
std::array<uint8_t, 3> PhaseSearchEngine::CaptureCrc(const PhaseInputs& inputs, uint32_t extraWaitMs) {
    std::lock_guard lock(link_.BusMutex());
    // After a failed access there is nothing to capture and nothing to wait for.
    if (!Ok()) return {};
    if (inputs.randomPattern) {
        const uint8_t pattern = Read(kTestPattern);
        if (Ok()) Write(kTestPattern, static_cast<uint8_t>(pattern | 0x80));
    }
    Write(kCaptureReset, 0x00);
    Write(kPageSelect, kBufferPage);
    if (inputs.bufferBits >= 4 && inputs.bufferBits <= 6) {
        Write(kBufferMode, static_cast<uint8_t>(0x46 - inputs.bufferBits));
    }
    if (!Ok()) return {};
    clock_.Sleep(20);
    Write(kCrcTest, 0x10);
    clock_.Sleep(20);
    Write(kCrcCapture, 0x81);
    if (!Ok()) return {};
    clock_.Sleep(20);
    clock_.Sleep(20);
    clock_.Sleep(extraWaitMs);
    std::array<uint8_t, 16> bytes{};
    // The three CRC bytes are read into a 16-byte buffer; only the first three are returned.
    if (!Run().ReadInto(kCrcRead, 3, false, bytes)) return {};
    Write(kPageSelect, kBufferPage);
    Write(kCrcTest, 0x00);
    Write(kBufferMode, 0x00);
    Write(kCrcCapture, 0x80);
    if (inputs.randomPattern) {
        const uint8_t pattern = Read(kTestPattern);
        if (Ok()) Write(kTestPattern, static_cast<uint8_t>(pattern & 0x7F));
    }
    if (!Ok()) return {};
    clock_.Sleep(40);
    return {bytes[0], bytes[1], bytes[2]};
}

// Up to five more captures, with extra waits of 40, 80, 120, 160 and 200 ms, stopping at the first
// mismatch. After a failed access the whole check is reset and carries only linkFailure.
CrcCheck PhaseSearchEngine::Stability(const PhaseInputs& inputs) {
    CrcCheck check;
    check.first = CaptureCrc(inputs, 0);
    check.stable = true;
    for (uint32_t i = 1; i <= 5 && check.stable && Ok(); ++i) check.stable = CaptureCrc(inputs, i * 40) == check.first;
    if (!Ok()) {
        check = {};
        check.linkFailure = Run().FailureText();
    }
    return check;
}

// A fresh run under the bus lock, so an earlier failure does not stop the check.
CrcCheck PhaseSearchEngine::CheckCrcStability(const PhaseInputs& inputs) {
    std::lock_guard lock(link_.BusMutex());
    StartRun();
    return Stability(inputs);
}

PhaseVerifyResult PhaseSearchEngine::VerifyPhase(const PhaseInputs& inputs) {
    // Its steps, each a hold of the bus, are one bus operation.
    const BusRun run(link_);
    PhaseVerifyResult result;
    StartRun();
    const auto stopped = [&] {
        if (Ok()) return false;
        result = {};
        result.linkFailure = Run().FailureText();
        return true;
    };
    std::array<int, 4> delays{};
    {
        std::lock_guard lock(link_.BusMutex());
        std::array<uint8_t, 16> read{};
        Write(kPageSelect, kTimingPage);
        // The four delay registers are read before the apply and copied into delays only once the
        // apply has succeeded.
        if (Ok()) Run().ReadInto(kDataDelay0, 4, true, read);
        if (!SdramApplyTiming(Run())) {
            // When the scaler stayed busy but the link held, stopped() returns false and the
            // result comes back with checked still false and no link failure.
            stopped();
            return result;
        }
        for (int lane = 0; lane < 4; ++lane) delays[static_cast<size_t>(lane)] = read[static_cast<size_t>(lane)];
    }
    result.checked = true;
    result.check = Stability(inputs);
    if (stopped()) return result;
    // An unstable or all-zero CRC leaves scanned false.
    if (!result.check.stable || result.check.AccessFailed()) return result;
    // One scan: the delays moved by step x j, while the CRC holds and every
    // delay stays within 0..31; the last good j, nothing when a timing was
    // not applied.
    const auto scan = [&](int step, int room) -> std::optional<int> {
        int good = 0;
        for (int j = 1; j <= std::min(room, 32); ++j) {
            {
                std::lock_guard lock(link_.BusMutex());
                Write(kPageSelect, kTimingPage);
                for (int lane = 0; lane < 4; ++lane) {
                    Write(static_cast<uint8_t>(kDataDelay0 + lane),
                          static_cast<uint8_t>(delays[static_cast<size_t>(lane)] + step * j));
                }
                if (!SdramApplyTiming(Run())) return std::nullopt;
            }
            const auto crc = CaptureCrc(inputs, 40);
            if (!Ok()) return std::nullopt;
            if (crc != result.check.first) break;
            good = j;
        }
        return good;
    };
    const int lowest = *std::min_element(delays.begin(), delays.end());
    const int highest = *std::max_element(delays.begin(), delays.end());
    const std::optional<int> left = scan(-1, lowest);
    // The right scan runs only after a successful left scan.
    const std::optional<int> right = left ? scan(+1, std::max(0, kMaxDelay - highest)) : std::nullopt;
    // A link failure replaces the result with just its text; a busy scaler during a scan returns
    // with checked true and scanned false.
    if (stopped() || !right) return result;
    result.scanned = true;
    result.left = *left;
    result.right = *right;
    return result;
}

PhaseSweepResult PhaseSearchEngine::SweepCrc(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd, int kind,
                                             const std::filesystem::path& logFolder) {
    enum { kCsv, kChecksum, kDiff, kDiffCheck };
    // The diff and diffcheck logs share one header.
    const std::string diffHeader = "index\tCRC_checksum01\tdiff\tdiff\tdiff\n";
    const SweepLogNames names = {{"CRC-method-|.csv", "index,CRC_Result,SDR_CAS_LATN,SDR_D_DLY,SDR_CLK_DLY,SDR_CLK_INV,\n"},
                                 {"CRC_checksum-method-|.txt", "index\tCRC_checksum\n"},
                                 {"CRC_diff-method-|.txt", diffHeader},
                                 {"CRC_diffcheck-method-|.txt", diffHeader}};
    // The only write before each apply: the timing page selected again.
    const auto selectTimingPage = [this] { Write(kPageSelect, kTimingPage); };
    const auto capturePoint = [&](const PhaseRecord& point, int m, std::vector<LogFile>& logs,
                                  PhaseSweepResult& result) {
        // The point's captures, logged only when the link took them all.
        std::array<std::array<uint8_t, 3>, 6> captures{};
        int taken = 0;
        bool stable = true;
        captures[taken++] = CaptureCrc(inputs, 0);
        for (uint32_t i = 1; i <= 5 && stable && Ok(); ++i) {
            // Same capture sequence as Stability, but every capture is kept for the logs; taken
            // ends between 1 and 6.
            captures[taken++] = CaptureCrc(inputs, i * 40);
            stable = captures[taken - 1] == captures[0];
        }
        if (!Ok()) {
            result.linkFailure = Run().FailureText();
            return false;
        }
        const auto& c0 = captures[0];
        const std::string start = Format("%2X\t%2X %2X %2X\t", point.index, c0[0], c0[1], c0[2]);
        logs[kDiff].text += start;
        logs[kDiffCheck].text += start;
        for (int i = 1; i < taken; ++i) {
            const auto& ci = captures[i];
            // The bytes are promoted to int before subtracting, so a byte below the first
            // capture's gives a negative difference.
            logs[kDiff].text += Format("%8X %8X %8X\t\t\t", ci[0] - c0[0], ci[1] - c0[1], ci[2] - c0[2]);
            logs[kDiffCheck].text += Format("%2X %2X %2X\t", ci[0], ci[1], ci[2]);
        }
        // An all-zero first capture stops the sweep with accessFailed set but no message or link
        // failure, so Sweep still writes this method's logs; the diff logs then end with this
        // point's row, left without its newline.
        if (c0[0] == 0 && c0[1] == 0 && c0[2] == 0) {
            result.accessFailed = true;
            return false;
        }
        logs[kDiff].text += "\n";
        logs[kDiffCheck].text += "\n";
        PhaseRecord& record = records.sets[kPhaseCrcSet][m][point.index];
        record = point;
        // 0 when all six captures matched, 0x44 when one differed.
        record.result = stable ? 0u : 0x44u;
        logs[kCsv].text += Format("%2X,%2X,%2X,%2X,%2X,%2X,\n", record.index, record.result, record.cas,
                                  record.dataDelay, record.clockDelay, record.clockInvert);
        logs[kChecksum].text += Format("%2X\t%2X %2X %2X\n", record.index, c0[0], c0[1], c0[2]);
        return true;
    };
    return Sweep(inputs, casStart, casEnd, kind, logFolder, names, kPhaseCrcSet, kPhaseCrcSet, selectTimingPage,
                 capturePoint);
}

}  // namespace vex
