#pragma once
// The SDRAM phase search without widgets: the scaler's apply sequence for
// its page-4 SDRAM timing, the memory access port's lane writes and checks,
// the error-count and CRC sweeps with their logs, the CRC capture and
// stability check, and the best-window evaluation of the records. Every
// register access is one board-link transaction; every wait goes through the
// program's clock. Its inputs are handed in by the caller at call time.
//
// Each run stops at the first register access the link reports as failed
// (see RegisterRun): its result then carries linkFailure ("reading register
// 0xB5 failed") and no measurement taken after the failure.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/BoardBus.h"
#include "device/RegisterRun.h"

namespace platform {
class Clock;
}

namespace vex {

class BoardLink;

// The "SDRAM Type" choices, in the order their buttons are tested.
enum class SdramType { Mcm1M32, TwoPcs2Mx32, OnePcs2Mx32, TwoPcs1Mx16, OnePcs1Mx16 };

// The type's code in register 0xA5 (the CAS latency is added to it).
uint8_t PhaseSdramTypeCode(SdramType type);
// The data lanes whose phase widths decide between methods: D0 only, D0 and
// D1, or all four.
int PhaseLanesCompared(SdramType type);

struct PhaseInputs {
    float mclk = 100.0f;       // memory clock in MHz
    std::string logName;       // goes into the log file names
    bool fastMode = true;
    int32_t fastModeTimes = 10;
    SdramType type = SdramType::OnePcs2Mx32;
    bool randomPattern = true;  // the CRC capture's random test pattern
    int bufferBits = 4;         // 4, 5 or 6; 0 for none chosen
};

// Data-delay steps for a memory clock: the delay runs 0 to this, at most 31.
int PhaseDelaySteps(float mclk);
// Words a memory test visits.
int PhaseMemoryTestWords(const PhaseInputs& inputs);
// Sweep points per method for a CAS range (CAS in steps of 2) and clock.
int PhasePointsPerMethod(uint8_t casStart, uint8_t casEnd, float mclk);

inline constexpr int kPhaseMethods = 8;
inline constexpr int kPhaseRecordsPerMethod = 128;
inline constexpr int kPhaseCrcSet = 4;  // record set of the CRC method; 0-3 are lanes D0-D3

struct PhaseRecord {
    uint32_t index = 0;
    uint32_t result = 0;  // errors of the lane, or 0 pass / 0x44 fail
    uint8_t cas = 0;
    uint8_t clockDelay = 0;
    uint8_t clockInvert = 0;
    uint8_t dataDelay = 0;
};

struct PhaseRecords {
    std::array<std::array<std::array<PhaseRecord, kPhaseRecordsPerMethod>, kPhaseMethods>, 5> sets{};
    // How many records of each method the latest sweep of the set measured,
    // from index 0: every point of a method it finished, those before the
    // stop of the method it stopped in, none of a method it did not reach.
    std::array<std::array<int, kPhaseMethods>, 5> measured{};
};

// The middle of the longest closed run of passing records of one method,
// among the records the latest sweep measured; none when it measured none.
struct PhaseWindow {
    int index = 0;
    uint8_t cas = 0;
    uint8_t dataDelay = 0;
    uint8_t clockDelay = 0;
    uint8_t clockInvert = 0;
    int width = 0;
};
std::optional<PhaseWindow> PhaseBestWindow(const PhaseRecords& records, int set, int method);

// The method whose narrowest compared lane is widest, ties going to the
// wider widest lane, then to the earlier method.
int PhaseBestMethod(const std::array<std::array<int, 4>, kPhaseMethods>& widths, SdramType type);

// One word of the memory: row 0-2047, bank 0-1, column 0-255.
struct SdramAddress {
    int row = 0;
    int bank = 0;
    int column = 0;
};
// The three address bytes 0xB8, 0xB9, 0xBA as the search packs them.
std::array<uint8_t, 3> PackSearchAddress(const SdramAddress& address);

// Register 0xA0 selects the page of 0xA1-0xFF. The sequence that makes the
// scaler take over the page-4 timing registers; false when 0xB5 bit 0 never
// cleared within its bound (the timing is then not taken over) or when the
// run failed (the run tells).
inline constexpr int kApplyPollBound = 1000;
bool SdramApplyTiming(RegisterRun& run);
inline constexpr const char* kTimingNotApplied =
    "The SDRAM timing was not applied: the scaler stayed busy (register 0xB5).";

// The CRC stability check: the first capture, and whether the five later
// ones all matched it.
struct CrcCheck {
    std::array<uint8_t, 3> first{};
    bool stable = false;
    bool timingApplied = true;
    std::string linkFailure;  // the run stopped: nothing above was measured
    bool AccessFailed() const { return first[0] == 0 && first[1] == 0 && first[2] == 0; }
};

// Phase verify: the CRC check on the timing in place, then how far the
// lane delays can move left and right (together) while the CRC holds.
struct PhaseVerifyResult {
    bool checked = false;  // the timing in place was applied and checked
    CrcCheck check;
    bool scanned = false;  // both scans ran with every timing applied
    int left = 0;
    int right = 0;
    std::string linkFailure;  // the run stopped at a failed access
    int Width() const { return 2 * std::min(left, right) + 1; }
};

// How a sweep ended; message is empty when nothing is to be shown.
struct PhaseSweepResult {
    bool started = false;        // the sweep began on the bus: its record sets now hold only what it measured
    bool completed = false;      // every point was done
    bool accessFailed = false;   // a CRC sweep stopped on an all-zero capture
    std::string message;         // a refusal or failure to show instead of the results
    std::string linkFailure;     // the sweep stopped at a failed access; no results shown
    std::string logFailure;      // the logs that could not be written ("Cannot write PATH: WHY" a line)
    std::vector<int> methodsLogged;  // the methods whose every log was written, in order
};

class PhaseSearchEngine {
public:
    PhaseSearchEngine(BoardBus bus, platform::Clock& clock);

    PhaseRecords records;
    std::array<uint32_t, 4> laneErrors{};

    // The memory test on its own; false when the run stopped at a failed
    // access (laneErrors then count nothing after it).
    bool MemoryTest(const PhaseInputs& inputs);

    // kind 0: method 0 only; kind 1: methods 0-7 (clock delay m). Each
    // method's logs go to logFolder, whole, as the method ends: a method the
    // link or the scaler stopped, or one that measured no point, writes none
    // (its files of an earlier search stay as they were), and the methods
    // after a stop are not reached.
    PhaseSweepResult SweepErrors(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd, int kind,
                                 const std::filesystem::path& logFolder);
    PhaseSweepResult SweepCrc(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd, int kind,
                              const std::filesystem::path& logFolder);

    CrcCheck CheckCrcStability(const PhaseInputs& inputs);
    // Page 4's lane delays read and applied, the stability check, and, when
    // it holds with a CRC that is not all zero, the scans: the delays moved
    // by -j and then +j while the CRC holds and every delay stays within 0
    // to 31. The delay registers keep the last values tried.
    PhaseVerifyResult VerifyPhase(const PhaseInputs& inputs);

private:
    // A fresh run for a public operation; its accesses go through Run().
    RegisterRun& StartRun();
    RegisterRun& Run();
    bool Ok() { return Run().Ok(); }
    void Write(uint8_t reg, uint8_t value);
    uint8_t Read(uint8_t reg);
    void WriteAddress(const std::array<uint8_t, 3>& address);
    void WriteLane(int lane, const std::array<uint8_t, 3>& address);
    void CheckLane(int lane, const std::array<uint8_t, 3>& address);
    void RunMemoryTest(const PhaseInputs& inputs);
    std::array<uint8_t, 3> CaptureCrc(const PhaseInputs& inputs, uint32_t extraWaitMs);
    CrcCheck Stability(const PhaseInputs& inputs);
    // Page 4, the sweep's start register and the timing applied; false with
    // the message (or the link failure) when it did not apply.
    bool StartSweep(PhaseSweepResult& result);
    // The point's timing applied; false with the result's message or link
    // failure when it was not.
    bool ApplyPoint(PhaseSweepResult& result);
    void WriteTiming(uint8_t code, uint8_t cas, int method, uint8_t delay);
    // A log's file name (its method and extension placed at '|') and header.
    using SweepLogNames = std::vector<std::pair<std::string, std::string>>;
    // The sweep both methods share: the points and the logs' files checked
    // before the bus is touched, then for each method, CAS latency and data
    // delay the point's timing written, beforeApply's writes, the timing
    // applied and the point measured. measurePoint(point, method, the
    // method's logs, result) records and logs the point (its result field
    // still to fill); false ends the sweep with what it put in result. The
    // sweep's record sets are firstSet and the sets up to lastSet.
    template <class BeforeApply, class MeasurePoint>
    PhaseSweepResult Sweep(const PhaseInputs& inputs, uint8_t casStart, uint8_t casEnd, int kind,
                           const std::filesystem::path& logFolder, const SweepLogNames& logNames, int firstSet,
                           int lastSet, BeforeApply beforeApply, MeasurePoint measurePoint);

    BoardLink& link_;
    platform::Clock& clock_;
    std::optional<RegisterRun> run_;
};

}  // namespace vex
