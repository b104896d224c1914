// The Phase Search tab's commands without the tab: each on the simulated
// scaler's SDRAM interface, over the printer port and the bridge, checked by
// the register writes the scaler took and the results it gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/OdWrites.h"
#include "device/PhaseSearchEngine.h"
#include "device/RegisterRun.h"
#include "device/SdramCommands.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::DeviceBench;
using Write = board::SdramInterface::Write;
using Writes = std::vector<Write>;

// Drives each SDRAM command on a simulated SDRAM interface, once over the printer port and once
// over the bridge. It checks the writes the interface logs, the values it makes active and what
// each command returns. Every expected write is {page, register, value}, and a {0, 0xA0, n} entry
// is the page select that tags the writes after it with page n. kApply selects page 4 and writes
// 0xA4 with 0x93 and then 0x83; with stuckBusy set, the log ends at the 0x93, as the Vivaflow test
// checks.
const Writes kApply = {{0, 0xA0, 4}, {4, 0xA4, 0x93}, {4, 0xA4, 0x83}};

// Takes the left list by value, appends to that copy and returns it, so neither operand changes.
Writes operator+(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SdramCommandsPerLink : public ::testing::TestWithParam<int> {
protected:
    SdramCommandsPerLink() : f(GetParam()) { f.AttachSdram(); }
    DeviceBench f;
    // Declared after f, so it is built on the bench's link only once f exists; swapping the two
    // members would bind it to a link not yet constructed.
    vex::RegisterRun run{f.link};
};

INSTANTIATE_TEST_SUITE_P(Links, SdramCommandsPerLink, ::testing::Values(vex::kCommIic, vex::kCommUsb),
                         testing_support::LinkName);

TEST_P(SdramCommandsPerLink, ATimingIsWrittenToPageFourAndApplied) {
    EXPECT_TRUE(vex::ApplySdramTiming(run, vex::SdramType::TwoPcs2Mx32, {3, 1, 2, {0x0A, 0x0B, 0x0C, 0x0D}}));
    // 0xA5 takes 0xC3 first. 0xC1 to 0xC4 then take the four delays, and 0xC0 repeats the first
    // one, 0x0A.
    EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 4}, {4, 0xA5, 0xC3}, {4, 0xC0, 0x0A}, {4, 0xC1, 0x0A},
                                       {4, 0xC2, 0x0B}, {4, 0xC3, 0x0C}, {4, 0xC4, 0x0D}} +
                                kApply));
    EXPECT_EQ(f.sdram->active, (std::array<uint8_t, 6>{0xC3, 0x0A, 0x0A, 0x0B, 0x0C, 0x0D}));

    f.sdram->stuckBusy = true;
    EXPECT_FALSE(vex::ApplySdramTiming(run, vex::SdramType::TwoPcs2Mx32, {}));
}

TEST_P(SdramCommandsPerLink, FreezeCommandsSetTheBufferModeThenTheTestRegister) {
    for (const auto& [command, value] : {std::pair{vex::FreezeCommand::FreezeOn, 0x10},
                                         std::pair{vex::FreezeCommand::TestOn, 0x08},
                                         std::pair{vex::FreezeCommand::FreezeOff, 0x00}}) {
        // Clearing the logs on each pass means each iteration compares only its own three writes.
        // The clock delta shows that each command waits 20 ms.
        f.ClearLogs();
        const uint64_t slept = f.clock.SleptMs();
        vex::SendFreezeCommand(run, f.clock, command);
        EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 3}, {3, 0xA1, 0x42}, {3, 0xC9, static_cast<uint8_t>(value)}}));
        EXPECT_EQ(f.clock.SleptMs() - slept, 20u);
    }
}

TEST_P(SdramCommandsPerLink, VivaflowWritesItsPlanAndReportsTheStatusBits) {
    const vex::VivaflowSetting setting{1280, 1024, 64, 4};
    const vex::VivaflowPlan plan = vex::PlanVivaflow(setting);
    EXPECT_EQ(plan.number, 3840);
    EXPECT_EQ(plan.remain, 4);
    f.sdram->status1 = 0x24;
    f.sdram->status2 = 0x11;
    const vex::VivaflowStatus status = vex::RunVivaflow(run, f.clock, setting, plan);
    // 3840 is 0x0F00, matching the 0x0F and 0x00 written to 0xC2 and 0xC3. 0xC4 and 0xC5 take the
    // length 64 and the remainder 4, and the status writes of page 3 come only after the apply
    // writes.
    EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 3}, {3, 0xA1, 0x00}, {3, 0xA2, 0xC0}, {3, 0xC0, 32}, {3, 0xC1, 32},
                                       {3, 0xC2, 0x0F}, {3, 0xC3, 0x00}, {3, 0xC4, 64}, {3, 0xC5, 4}, {0, 0xA0, 4},
                                       {4, 0xB1, 0x88}, {4, 0xB0, 0x44}} +
                                kApply + Writes{{0, 0xA0, 3}, {3, 0xA1, 0x42}, {3, 0xB6, 0x01}}));
    EXPECT_TRUE(status.applied);
    EXPECT_TRUE(status.bufferWriteOverflow);
    EXPECT_TRUE(status.bufferReadUnderflow);
    EXPECT_FALSE(status.fifoOverflow);
    EXPECT_TRUE(status.fifoUnderflow);

    // A timing that is not taken over reads no status.
    f.ClearLogs();
    f.sdram->stuckBusy = true;
    EXPECT_FALSE(vex::RunVivaflow(run, f.clock, setting, plan).applied);
    // The run stops at the first apply write, so neither the 0x83 nor the page-3 status writes
    // follow.
    EXPECT_EQ(f.sdram->writes.back(), (Write{4, 0xA4, 0x93}));
}

TEST(SdramCommands, VivaflowPlanRoundsTheRemainderUpToFour) {
    struct Case {
        vex::VivaflowSetting setting;
        int64_t number;
        int64_t remain;
    };
    for (const Case& c : {Case{{1280, 1024, 200, 6}, 1843, 40}, Case{{1280, 1024, 500, 6}, 737, 140},
                          Case{{1280, 1024, 64, 4}, 3840, 4}, Case{{10, 10, 7, 5}, 3, 4}}) {
        const vex::VivaflowPlan plan = vex::PlanVivaflow(c.setting);
        EXPECT_EQ(plan.number, c.number) << c.setting.length;
        EXPECT_EQ(plan.remain, c.remain) << c.setting.length;
        // RemainTooLarge is expected true only above 123, so among these four cases only the
        // remainder of 140 is flagged.
        EXPECT_EQ(plan.RemainTooLarge(), c.remain > 123);
    }
}

TEST_P(SdramCommandsPerLink, OdStartAddressPacksRowAndBank) {
    EXPECT_TRUE(vex::SetOdStartAddress(run, 1, 100, 12));
    // The packed value 803 is 0x323: 0xC6 takes its high byte 3, and 0xC7 takes the low byte 0x23
    // that the cast to uint8_t leaves.
    EXPECT_EQ(f.sdram->writes,
              (Writes{{0, 0xA0, 3}, {3, 0xC6, 3}, {3, 0xC7, static_cast<uint8_t>(100 * 8 + 3)}, {3, 0xC8, 12}} +
               kApply));
}

TEST_P(SdramCommandsPerLink, MemoryClockWritesTheDividerOnlyInRange) {
    const vex::MemoryClockPlan plan = vex::PlanMemoryClock(166);
    EXPECT_EQ(plan.m, 176);
    EXPECT_FLOAT_EQ(plan.megahertz, 166.360611f);
    const uint64_t slept = f.clock.SleptMs();
    EXPECT_TRUE(vex::SetMemoryClock(run, f.clock, plan));
    // 0xC8 takes 174, two less than the plan's m of 176, and the call waits 1000 ms in all.
    EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 1}, {1, 0xCD, 0}, {1, 0xCE, 0}, {1, 0xCF, 4}, {1, 0xC8, 174},
                                       {1, 0xC9, 11}} +
                                kApply));
    EXPECT_EQ(f.clock.SleptMs() - slept, 1000u);

    f.ClearLogs();
    const vex::MemoryClockPlan low = vex::PlanMemoryClock(1);
    EXPECT_FALSE(low.InRange());
    vex::SetMemoryClock(run, f.clock, low);
    // An out-of-range plan skips only the divider registers 0xC8 and 0xC9; the writes to 0xCD to
    // 0xCF and the apply are still made.
    EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 1}, {1, 0xCD, 0}, {1, 0xCE, 0}, {1, 0xCF, 4}} + kApply));
}

TEST_P(SdramCommandsPerLink, SaveAllReadsTheControlRegisterOfPageFour) {
    f.sdram->Page(4)[0xA2] = 0x64;
    EXPECT_EQ(vex::ReadSdramControl1(run), 0x64);
    // The read itself leaves no entry; only its page select is logged.
    EXPECT_EQ(f.sdram->writes, (Writes{{0, 0xA0, 4}}));
}

// Over the bridge a one-register read carries the sequence's auto-increment
// choice in byte 3 of its 0x07 request: 0xFF asks for reg..reg+15, 0x00 for
// the one register sixteen times.
TEST(OneRegisterReads, AskTheBridgeWithTheSequencesOwnAutoIncrementByte) {
    using Reads = std::vector<std::pair<uint8_t, uint8_t>>;  // register, byte 3
    DeviceBench f(vex::kCommUsb);
    f.AttachSdram();
    vex::RegisterRun run(f.link);
    const auto reads = [&f] {
        Reads seen;
        // Keeps the bridge requests of the 0x07 kind, those with 0x41 in byte 1 and 0x07 in byte
        // 5, as pairs of register and byte 3.
        for (const auto& block : f.Requests()) {
            if (block.size() > 5 && block[1] == 0x41 && block[5] == 0x07) seen.emplace_back(block[2], block[3]);
        }
        return seen;
    };
    f.ClearLogs();
    vex::ReadSdramControl1(run);
    EXPECT_EQ(reads(), (Reads{{0xA2, 0x00}}));
    f.ClearLogs();
    vex::OdSwitchOffForWrite(f.link, f.clock, vex::ODPageRegister(8));
    // The control-1 read asks for one register repeated, while the switch-off read of the OD
    // control register asks for a run starting at it.
    EXPECT_EQ(reads(), (Reads{{vex::kOdControl, 0xFF}}));
}

TEST_P(SdramCommandsPerLink, PhaseVerifyScansWhileTheCrcHoldsAndTheDelaysStayInRange) {
    f.sdram->Page(4)[0xC1] = 2;
    f.sdram->Page(4)[0xC2] = 5;
    f.sdram->Page(4)[0xC3] = 5;
    f.sdram->Page(4)[0xC4] = 5;
    vex::PhaseSearchEngine engine(f.link, f.clock);
    const vex::PhaseVerifyResult result = engine.VerifyPhase({});
    EXPECT_TRUE(result.checked);
    EXPECT_TRUE(result.check.stable);
    ASSERT_TRUE(result.scanned);
    EXPECT_EQ(result.left, 2) << "D0 reached 0 with the CRC still stable";
    EXPECT_EQ(result.right, 26) << "D1 to D3 reached 31";
    EXPECT_EQ(result.Width(), 5);
    // 0xC1 was seeded with 2 and 0xC2 to 0xC4 with 5; after the scan 0xC1 is at 28 and the other
    // three are at 31.
    EXPECT_EQ(f.sdram->active, (std::array<uint8_t, 6>{0, 0, 28, 31, 31, 31})) << "the last values tried stay";

    // An all-zero CRC stops before the scans; a timing that is not applied
    // stops before the check.
    f.sdram->crcZero = true;
    const vex::PhaseVerifyResult zero = engine.VerifyPhase({});
    EXPECT_TRUE(zero.check.AccessFailed());
    EXPECT_FALSE(zero.scanned);
    f.sdram->stuckBusy = true;
    EXPECT_FALSE(engine.VerifyPhase({}).checked);
}

}  // namespace
