// The SDRAM phase-search engine: delay steps, best windows and methods, the
// memory test's words and lanes, and the error-count and CRC sweeps with
// their records and logs on the simulated scaler's SDRAM interface.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/LinkKind.h"
#include "tests/bench/PhaseSearchBench.h"
#include "device/PhaseSearchEngine.h"
#include "device/RegisterRun.h"
#include "ui/Button.h"
#include "ui/RadioButton.h"
#include "platform/IniFile.h"

namespace {

using testing_support::PhaseSearchBench;
using vex::PhaseBestWindow;
using vex::PhaseRecords;
using vex::SdramType;

// Expected results: 166 MHz gives 30 steps, so CAS 3 to 4 (CAS 3 only) is 31 points, one more than
// the steps. 100 MHz gives 31 steps, or 32 points per CAS. CAS 3 to 8 covers 3, 5 and 7, which is
// 3 × 32. CAS 1 to 10 covers 1, 3, 5, 7 and 9, which is 5 × 32.
TEST(PhaseSearchEngine, DelayStepsAndPointsPerMethod) {
    struct Case {
        float mclk;
        int steps;
    };
    for (const Case c : {Case{100.0f, 31}, Case{166.0f, 30}, Case{19.4f, 31}, Case{1000.0f, 4}, Case{1e6f, 0}}) {
        EXPECT_EQ(vex::PhaseDelaySteps(c.mclk), c.steps) << "MCLK " << c.mclk;
    }
    // CAS in steps of 2 up to the end: 3-4 is CAS 3 only, 3-8 is 3, 5 and 7.
    EXPECT_EQ(vex::PhasePointsPerMethod(3, 4, 166.0f), 31);
    EXPECT_EQ(vex::PhasePointsPerMethod(3, 8, 100.0f), 3 * 32);
    EXPECT_EQ(vex::PhasePointsPerMethod(1, 10, 100.0f), 5 * 32);
}

// The cases show which run of zero results wins. A run counts only when a nonzero result follows
// it. The window's index is the run's start plus (width − 1) / 2, rounded down. For example, the
// run 1..4 gives index 2, and the run 4..6 gives index 5. With no closed run the expected window
// is index 0 and width 0.
TEST(PhaseSearchEngine, BestWindowIsTheMiddleOfTheFirstLongestClosedRun) {
    struct Case {
        std::vector<uint32_t> results;
        int index;
        int width;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 5, 0, 0, 0, 0}, 1, 3},        // the longer trailing run is never closed
        {{0, 0, 0, 0}, 0, 0},                    // no closed run
        {{3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, 2, 4},  // equal lengths: the earlier wins
        {{1, 0, 0, 1, 0, 0, 0, 7}, 5, 3},
    };
    for (const Case& c : cases) {
        PhaseRecords records;
        for (size_t i = 0; i < c.results.size(); ++i) {
            records.sets[2][5][i].result = c.results[i];
            // Each record's delay is 10 plus its position, so the window's dataDelay shows which
            // record it was taken from.
            records.sets[2][5][i].dataDelay = static_cast<uint8_t>(10 + i);
        }
        // The measured count is what makes these records count for the window.
        records.measured[2][5] = static_cast<int>(c.results.size());
        const std::optional<vex::PhaseWindow> window = PhaseBestWindow(records, 2, 5);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->index, c.index);
        EXPECT_EQ(window->width, c.width);
        EXPECT_EQ(window->dataDelay, 10 + c.index);
    }
    // A method the latest sweep did not measure has no window, whatever
    // records an earlier sweep left in it.
    PhaseRecords earlier;
    earlier.sets[4][3][1].result = 0x44;
    EXPECT_FALSE(PhaseBestWindow(earlier, 4, 3));
}

// Among the lanes the type compares, the method with the widest narrowest lane wins, and on a tie
// the wider other lane decides. Two pcs. 2Mx32 compares all four lanes, and D2 and D3 are 0
// everywhere. So every method ties at 0, and the 9 of method 2 decides.
TEST(PhaseSearchEngine, BestMethodWidensTheNarrowestComparedLaneFirst) {
    std::array<std::array<int, 4>, 8> widths{};
    widths[1] = {6, 7, 0, 0};
    widths[2] = {6, 9, 0, 0};
    EXPECT_EQ(vex::PhaseBestMethod(widths, SdramType::OnePcs2Mx32), 2) << "6/9 beats 6/7";
    widths[5] = {7, 7, 0, 0};
    EXPECT_EQ(vex::PhaseBestMethod(widths, SdramType::OnePcs2Mx32), 5) << "7/7 beats 6/9";
    EXPECT_EQ(vex::PhaseBestMethod(widths, SdramType::Mcm1M32), 5) << "the 1M32MCM compares D0 and D1";
    EXPECT_EQ(vex::PhaseBestMethod(widths, SdramType::OnePcs1Mx16), 5) << "D0 alone: 7 beats 6";
    EXPECT_EQ(vex::PhaseBestMethod(widths, SdramType::TwoPcs2Mx32), 2) << "all narrowest at 0: the widest lane decides";
    EXPECT_EQ(vex::PhaseBestMethod({}, SdramType::OnePcs2Mx32), 0);
}

// The lanes tested follow the SDRAM type. The type one pcs. 1Mx16 checks D0, two pcs. 1Mx16, one
// pcs. 2Mx32 and the 1M32MCM check D0 and D1, and two pcs. 2Mx32 checks all four lanes. A lane
// that is not tested keeps 0 errors.
TEST(PhaseSearchEngine, MemoryTestChecksTheLanesOfTheSdramType) {
    PhaseSearchBench f;
    // The timing in effect (all zero) fails every lane.
    for (int lane = 0; lane < 4; ++lane) f.sdram->SetGoodDelays(lane, 0, 0, 0, 5, 5);
    struct Case {
        SdramType type;
        std::array<uint32_t, 4> errors;
    };
    for (const Case c : {Case{SdramType::OnePcs1Mx16, {4, 0, 0, 0}}, Case{SdramType::TwoPcs1Mx16, {4, 4, 0, 0}},
                         Case{SdramType::OnePcs2Mx32, {4, 4, 0, 0}}, Case{SdramType::TwoPcs2Mx32, {4, 4, 4, 4}},
                         Case{SdramType::Mcm1M32, {4, 4, 0, 0}}}) {
        vex::PhaseInputs inputs;
        inputs.type = c.type;
        inputs.fastModeTimes = 1;
        f.Page().Engine().MemoryTest(inputs);
        EXPECT_EQ(f.Page().Engine().laneErrors, c.errors) << static_cast<int>(c.type);
    }
}

// 300 cut to a byte is 300 & 0xFF = 44, so fast mode writes 44 words, at columns 0 to 43 × 4 = 172
// in steps of 4.
TEST(PhaseSearchEngine, FastModeTimesIsCutToAByte) {
    PhaseSearchBench f(vex::kCommUsb);
    vex::PhaseInputs inputs;
    inputs.type = SdramType::OnePcs1Mx16;
    inputs.fastModeTimes = 300;
    f.Page().Engine().MemoryTest(inputs);
    ASSERT_EQ(f.sdram->wordWrites.size(), 44u);
    EXPECT_EQ(f.sdram->wordWrites.front(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(f.sdram->wordWrites.back(), std::make_tuple(0, 0, 43 * 4));
    // Without fast mode, 64 words: row 0, bank 0, columns 0 to 252.
    f.sdram->wordWrites.clear();
    inputs.fastMode = false;
    f.Page().Engine().MemoryTest(inputs);
    ASSERT_EQ(f.sdram->wordWrites.size(), 64u);
    EXPECT_EQ(f.sdram->wordWrites.back(), std::make_tuple(0, 0, 252));
}

TEST(PhaseSearchEngine, ApplyTimingWaitsForTheStatusBitAndGivesUpAfterItsBound) {
    PhaseSearchBench f;
    // Three busy reads and then one ready read make 4 status reads. After the apply, the value 9
    // in page 4 register 0xC1 shows as active.
    f.sdram->busyReads = 3;
    f.sdram->Page(4)[0xC1] = 9;
    vex::RegisterRun run(f.app.link);
    EXPECT_TRUE(vex::SdramApplyTiming(run));
    EXPECT_EQ(f.sdram->statusReads, 4);
    EXPECT_EQ(f.sdram->active[2], 9);
    EXPECT_EQ(f.sdram->writes.back(), (board::SdramInterface::Write{4, 0xA4, 0x83}));

    // With the status stuck busy, the apply polls kApplyPollBound more times, then gives up before
    // writing 0x83, and the run itself stays free of failure.
    f.sdram->stuckBusy = true;
    f.sdram->writes.clear();
    EXPECT_FALSE(vex::SdramApplyTiming(run));
    EXPECT_TRUE(run.Ok()) << "a busy scaler is no link failure";
    EXPECT_EQ(f.sdram->statusReads, 4 + vex::kApplyPollBound);
    EXPECT_EQ(f.sdram->writes.back(), (board::SdramInterface::Write{4, 0xA4, 0x93}))
        << "0x83 is not written: the timing was not taken over";
}

// A small sweep: CAS 3, MCLK 1000 MHz (delays 0 to 4), one word per point;
// lane D0 works at delays 1 to 3, lane D1 at every delay.
TEST(PhaseSearchEngine, ErrorCountSweepRecordsChoosesAndLogs) {
    PhaseSearchBench f;
    f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
    f.SetUp("3", "4", "1000", "t");
    // Lane D0 fails at delays 0 and 4, leaving the closed run 1..3. Its middle is delay 2 and its
    // width 3.
    f.Page().Phase_search_1stClick();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Test OK"});
    EXPECT_EQ(f.Page().T_SDR_CAS_LATN->Text(), "03");
    EXPECT_EQ(f.Page().T_SDR_DLY[0]->Text(), "02");
    EXPECT_EQ(f.Page().T_Phase_Width[0]->Text(), "03");
    EXPECT_EQ(f.Page().T_SDR_DLY[1]->Text(), "00") << "D1 never failed: no closed run";
    EXPECT_EQ(f.Page().T_Phase_Width[1]->Text(), "00");
    // Only the first entry holds a count, five points for delays 0 to 4; the other seven entries
    // stay 0.
    EXPECT_EQ(f.Page().Engine().records.measured[3], (std::array<int, 8>{5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.sdram->active[0], 0x80 + 3) << "the type code of 1pcs. 2Mx32bits plus CAS";
    EXPECT_EQ(f.sdram->active[2], 4) << "the last point stays in the registers";

    // Each lane gets its own log, one row per delay. D0's errors show at delays 0 and 4.
    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "D0-method-0-t.txt"),
              "index\tError_Times\tSDR_CAS_LATN\tSDR_D0_DLY\tSDR_CLK_DLY\tSDR_CLK_INV\n"
              " 0\t\t  4\t\t 3\t\t 0\t\t 0\t\t 0\n"
              " 1\t\t  0\t\t 3\t\t 1\t\t 0\t\t 0\n"
              " 2\t\t  0\t\t 3\t\t 2\t\t 0\t\t 0\n"
              " 3\t\t  0\t\t 3\t\t 3\t\t 0\t\t 0\n"
              " 4\t\t  4\t\t 3\t\t 4\t\t 0\t\t 0\n");
    const std::string zeroLane =
        " 0\t\t  0\t\t 3\t\t 0\t\t 0\t\t 0\n"
        " 1\t\t  0\t\t 3\t\t 1\t\t 0\t\t 0\n"
        " 2\t\t  0\t\t 3\t\t 2\t\t 0\t\t 0\n"
        " 3\t\t  0\t\t 3\t\t 3\t\t 0\t\t 0\n"
        " 4\t\t  0\t\t 3\t\t 4\t\t 0\t\t 0\n";
    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "D3-method-0-t.txt"),
              "index\tError_Times\tSDR_CAS_LATN\tSDR_D3_DLY\tSDR_CLK_DLY\tSDR_CLK_INV\n" + zeroLane)
        << "a lane the memory test skips keeps zero counts";
}

// The CRC sweep with the same good delays 1 to 3 chooses delay 2 with width 3. It reports these as
// hex in message boxes and writes a CSV log and three text logs.
TEST(PhaseSearchEngine, CrcSweepRecordsChoosesAndLogs) {
    PhaseSearchBench f;
    f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
    f.SetUp("3", "4", "1000", "c");
    f.Page().Button12Click();
    EXPECT_EQ(f.dialogs.Messages(),
              (std::vector<std::string>{"Test OK", "CRC Good Phase is 0x2", "CRC Phase Width is 0x3"}));
    EXPECT_EQ(f.Page().C_SDR_CAS_LATN->Text(), "03");
    EXPECT_EQ(f.Page().C_SDR_D_DLY->Text(), "02");
    EXPECT_EQ(f.Page().C_CRC_Phase_Width->Text(), "03");

    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "CRC-method-0-c.csv"),
              "index,CRC_Result,SDR_CAS_LATN,SDR_D_DLY,SDR_CLK_DLY,SDR_CLK_INV,\n"
              " 0,44, 3, 0, 0, 0,\n"
              " 1, 0, 3, 1, 0, 0,\n"
              " 2, 0, 3, 2, 0, 0,\n"
              " 3, 0, 3, 3, 0, 0,\n"
              " 4,44, 3, 4, 0, 0,\n");
    // A failing point's captures count up in the simulation: the first at
    // delay 0 is capture 1, the first at delay 4 is capture 2 + 3 * 6 + 1.
    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "CRC_checksum-method-0-c.txt"),
              "index\tCRC_checksum\n"
              " 0\t81 34  1\n"
              " 1\t12 34 56\n"
              " 2\t12 34 56\n"
              " 3\t12 34 56\n"
              " 4\t95 34 15\n");
    const std::string stable = "       0        0        0\t\t\t";
    const std::string diff = PhaseSearchBench::Read(f.LogFolder() / "CRC_diff-method-0-c.txt");
    // Only the header and rows 0 and 1 are compared: the text up to and including the line break
    // before row 2.
    EXPECT_EQ(diff.substr(0, diff.find("\n 2\t") + 1), "index\tCRC_checksum01\tdiff\tdiff\tdiff\n"
                                                 " 0\t81 34  1\t       1        0        1\t\t\t\n"
                                                 " 1\t12 34 56\t" +
                                                     stable + stable + stable + stable + stable + "\n");
    const std::string check = PhaseSearchBench::Read(f.LogFolder() / "CRC_diffcheck-method-0-c.txt");
    EXPECT_EQ(check.substr(0, check.find("\n 2\t") + 1), "index\tCRC_checksum01\tdiff\tdiff\tdiff\n"
                                                   " 0\t81 34  1\t82 34  2\t\n"
                                                   " 1\t12 34 56\t12 34 56\t12 34 56\t12 34 56\t12 34 56\t12 34 56\t\n");
}

// With the first capture all zero, the sweep stops at its first point and shows only the access
// warning.
TEST(PhaseSearchEngine, CrcSweepStopsAtAnAllZeroFirstCapture) {
    PhaseSearchBench f;
    f.sdram->crcZero = true;
    f.SetUp("3", "4", "1000", "z");
    f.Page().Button12Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Warning!!SDRAM access failed"})
        << "it measured nothing to show";
    EXPECT_EQ(f.sdram->applies, 2) << "the sweep's own apply and one point";
    EXPECT_EQ(f.sdram->captures, 6);
    // It measured no point, so it writes no log (a header alone would
    // replace an earlier search's log of the same name).
    EXPECT_FALSE(std::filesystem::exists(f.LogFolder() / "CRC-method-0-z.csv"));
}

// If the status bit never clears, each sweep stops at its first apply. It shows the not-applied
// message with "No log was written." and leaves the result fields empty.
TEST(PhaseSearchEngine, AStuckStatusBitEndsTheSearchWithoutResults) {
    for (const bool crc : {false, true}) {
        PhaseSearchBench f;
        f.sdram->stuckBusy = true;
        f.SetUp("3", "4", "1000", "s");
        crc ? f.Page().Button12Click() : f.Page().Phase_search_1stClick();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{std::string(vex::kTimingNotApplied) + " No log was written."});
        EXPECT_EQ(f.sdram->statusReads, vex::kApplyPollBound) << "the sweep stops at its first apply";
        EXPECT_EQ(f.Page().T_SDR_CAS_LATN->Text(), "");
        EXPECT_EQ(f.Page().C_SDR_CAS_LATN->Text(), "");
    }
}

// CAS 1 to 10 at 100 MHz is 5 × 32 = 160 points, which is over the 128 limit, so the search is
// refused before any bus transaction. A log folder that does not exist is also reported by the
// full log path, and no SDRAM register is written.
TEST(PhaseSearchEngine, TooManyPointsOrALogThatCannotBeMadeTouchNoRegister) {
    PhaseSearchBench f;
    f.SetUp("1", "10", "100", "big");
    f.Page().Phase_search_1stClick();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find("more than 128 points"), std::string::npos);
    EXPECT_TRUE(f.Transactions().empty());

    f.Page().Button15Click();
    f.dialogs.ClearCalls();
    // The log folder setting is pointed at a folder that does not exist, so the CRC sweep cannot
    // make its log.
    platform::IniFile(f.app.settings.DefaultIniFilePath())
        .WriteString("Phase Search", "PhaseLogFolder", (f.systemFolder.path() / "missing").string());
    f.SetUp("3", "4", "1000", "n");
    f.Page().Button12Click();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find((f.systemFolder.path() / "missing" / "CRC-method-0-n.csv").string()),
              std::string::npos);
    EXPECT_TRUE(f.sdram->writes.empty());
}

}  // namespace
