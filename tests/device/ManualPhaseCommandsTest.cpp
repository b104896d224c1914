// The manual phase window's commands without the window: what each writes
// to the scaler's SDRAM interface, page by page, what it gives back, and
// that a failed access ends it there.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "device/ManualPhaseCommands.h"
#include "device/RegisterRun.h"
#include "device/SdramInterface.h"
#include "tests/device/DeviceBench.h"

namespace {

using testing_support::DeviceBench;
using SdramWrite = board::SdramInterface::Write;
using SdramWrites = std::vector<SdramWrite>;

// Each SdramWrite reads as {page, register, value}. These are the writes that close an applied
// step: page 0's 0xA0 selects page 4, then 0xA4 takes 0x93 and then 0x83.
const SdramWrites kManualApply = {{0, 0xA0, 4}, {4, 0xA4, 0x93}, {4, 0xA4, 0x83}};

struct ManualBench : DeviceBench {
    // The constructor attaches the SDRAM model, so f.sdram is available in every test built on
    // this bench.
    ManualBench() { AttachSdram(); }
    vex::RegisterRun run{link};
};

TEST(ManualPhaseCommands, AStepReadsEachRegisterWritesItBackMovedAndAppliesOnce) {
    ManualBench f;
    {
        // The board lock is held while page 4 is seeded directly, and released at the closing
        // brace before any command runs.
        const auto lock = f.board.Lock();
        auto& page4 = f.sdram->Page(4);
        page4[0xC1] = 0x05;
        page4[0xC2] = 0xFF;
        page4[0xC3] = 0x00;
        page4[0xC4] = 0x10;
    }
    const std::array<uint8_t, 4> lanes = {0xC1, 0xC2, 0xC3, 0xC4};
    // Stepping by +1 moves each lane byte: 0x05 to 0x06, 0xFF wraps to 0x00, 0x00 to 0x01, and
    // 0x10 to 0x11.
    const vex::TimingStep step = vex::StepSdramTiming(f.run, lanes, +1);
    EXPECT_EQ(step.values, (std::vector<uint8_t>{0x06, 0x00, 0x01, 0x11})) << "a byte wraps";
    EXPECT_TRUE(step.applied);
    // One page select, then the four moved values, then the apply writes exactly once.
    SdramWrites expected = {{0, 0xA0, 4}, {4, 0xC1, 0x06}, {4, 0xC2, 0x00}, {4, 0xC3, 0x01}, {4, 0xC4, 0x11}};
    expected.insert(expected.end(), kManualApply.begin(), kManualApply.end());
    EXPECT_EQ(f.sdram->writes, expected);
    EXPECT_EQ(vex::ReadManualTiming(f.run), (std::array<uint8_t, 6>{0, 0, 0x06, 0x00, 0x01, 0x11}));

    // With the scaler stuck busy the step is not applied, yet the run stays Ok. Busy is kept apart
    // from a failed access.
    f.sdram->stuckBusy = true;
    const vex::TimingStep stuck = vex::StepSdramTiming(f.run, lanes, -1);
    EXPECT_FALSE(stuck.applied);
    EXPECT_TRUE(f.run.Ok()) << "a scaler that stays busy is no failed access";
}

TEST(ManualPhaseCommands, EachSwitchWritesItsRegistersOnItsPage) {
    struct Case {
        const char* name;
        std::function<void(vex::RegisterRun&)> command;
        SdramWrites writes;
    };
    const std::vector<Case> cases = {
        {"RTC_WR enable", [](vex::RegisterRun& run) { EXPECT_TRUE(vex::SetRtcWrite(run, 0x88)); },
         SdramWrites{{0, 0xA0, 4}, {4, 0xB1, 0x88}, {0, 0xA0, 4}, {4, 0xA4, 0x93}, {4, 0xA4, 0x83}}},
        {"OD + compression", [](vex::RegisterRun& run) { vex::SetBufferMode(run, vex::sdram::kOdWithCompression); },
         SdramWrites{{0, 0xA0, 3}, {3, 0xA1, 0xD8}}},
        {"OD/Compression para", vex::SetOdCompressionParameters,
         SdramWrites{{0, 0xA0, 3}, {3, 0xA4, 0x80}, {3, 0xA7, 0x03}, {3, 0xA8, 0x48}, {3, 0xA5, 0x00}, {3, 0xA6, 0x9E},
                {3, 0xB1, 0x3F}}},
        {"CMP comparison", vex::StartCompressionCompare, SdramWrites{{0, 0xA0, 3}, {3, 0xA1, 0x21}, {3, 0xA2, 0x12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBench f;
        {
            const auto lock = f.board.Lock();
            // Page 3's 0xA1 and 0xA2 are seeded with 0x01 and 0x02 before each command, so the
            // expected values are checked against a non-zero starting page.
            f.sdram->Page(3)[0xA1] = 0x01;
            f.sdram->Page(3)[0xA2] = 0x02;
        }
        c.command(f.run);
        EXPECT_TRUE(f.run.Ok());
        EXPECT_EQ(f.sdram->writes, c.writes);
    }
}

TEST(ManualPhaseCommands, McuAccessCarriesTheColumnIntoTheNextBankAndRow) {
    ManualBench f;
    // Three words starting at {5, 1, 250} are written. Between the recorded addresses the column
    // advances by four: 250, then 254, then past 255 to 2.
    vex::FillSdramWords(f.run, 0x5A, 3, {5, 1, 250});
    // Only a lower bound of 1 + 32 × 3 = 97 writes is checked.
    ASSERT_GE(f.sdram->writes.size(), 1u + 32u * 3u);
    // The third recorded write is the first buffer byte, 0x5A, into 0xBC on page 4.
    EXPECT_EQ(f.sdram->writes[2], (SdramWrite{4, 0xBC, 0x5A})) << "the buffer's bytes";
    SdramWrites addresses;
    for (const SdramWrite& write : f.sdram->writes) {
        // Keeping only writes to 0xB8 through 0xBA drops the data writes and leaves the address
        // triples.
        if (write.reg >= 0xB8 && write.reg <= 0xBA) addresses.push_back(write);
    }
    // Row 5 bank 1 at 250 and 254, then row 6 bank 0 at column 2: row >> 6
    // and row x 4 + bank.
    EXPECT_EQ(addresses, (SdramWrites{{4, 0xB8, 0}, {4, 0xB9, 21}, {4, 0xBA, 250},
                                 {4, 0xB8, 0}, {4, 0xB9, 21}, {4, 0xBA, 254},
                                 {4, 0xB8, 0}, {4, 0xB9, 24}, {4, 0xBA, 2}}));
}

TEST(ManualPhaseCommands, AFailedAccessEndsTheCommandAndIsNamed) {
    ManualBench f;
    // With the debug slave absent, the very first transfer (the page select to 0xA0) fails, and
    // the failure text names that register.
    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    EXPECT_FALSE(vex::SetRtcWrite(f.run, 0x88));
    EXPECT_EQ(f.run.FailureText(), "writing register 0xA0 failed");
    const size_t sent = f.Transactions().size();
    // On a run that has already failed, FillOdTable sends nothing: the transaction count is
    // unchanged and no SDRAM write is recorded.
    vex::FillOdTable(f.run, 0x3F);
    EXPECT_EQ(f.Transactions().size(), sent) << "nothing is sent after the failed write";
    EXPECT_TRUE(f.sdram->writes.empty());
}

}  // namespace
