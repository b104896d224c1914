// The model detection with its auto-lock, and the overdrive memory's
// writes, without a window: what the hooks are told and when, and the
// registers and bridge blocks the scaler takes.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "board/OdMemory.h"
#include "device/ModelDetection.h"
#include "device/OdWrites.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkFailures.h"

namespace {

using testing_support::DeviceBench;

// A window that shows the model: what it was told, and its lock.
struct ShownModel {
    // Four hooks are wired into the detection. The first reports the listed model only while
    // locked, the next two log select and crystal calls with their type, and the last logs lock
    // and sets locked. Later detections then get the listed value.
    explicit ShownModel(vex::ModelDetection& detection) {
        detection.SetHooks({[this]() -> std::optional<uint8_t> {
                                if (!locked) return std::nullopt;
                                return listed;
                            },
                            [this](uint8_t type) { calls.push_back("select " + std::to_string(type)); },
                            [this](uint8_t type) { calls.push_back("crystal " + std::to_string(type)); },
                            [this] {
                                calls.push_back("lock");
                                locked = true;
                            }});
    }
    bool locked = false;
    uint8_t listed = 0;
    std::vector<std::string> calls;
};

TEST(ModelDetection, LocksAtTheFirstLaterAgreeingDetectionAndThenTakesTheList) {
    // The bench uses the printer-port link with model 6, so the first detection reads type 6.
    DeviceBench f(vex::kCommIic, 6);
    vex::ModelDetection detection(f.link);
    const vex::ModelLockState& lock = detection.TypeLock;
    ShownModel shown(detection);
    EXPECT_EQ(detection.Detect(), 6);
    // After the first detection, TypeLock holds type 6 with a count of 1.
    EXPECT_EQ(lock, (vex::ModelLockState{6, 1}));
    // Writing page 0's register 0 changes what the next Detect reads: 0x45 gives type 4, and 0xD2
    // later gives 6 again.
    f.board.scaler.Page(0)[0] = 0x45;
    EXPECT_EQ(detection.Detect(), 4);
    EXPECT_EQ(lock, (vex::ModelLockState{6, 1})) << "another type in between is ignored";
    f.board.scaler.Page(0)[0] = 0xD2;
    EXPECT_EQ(detection.Detect(), 6);
    // Every detection logs select and crystal. The agreeing second 6 adds lock between them.
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"select 6", "crystal 6", "select 4", "crystal 4", "select 6",
                                                     "lock", "crystal 6"}));
    // After locking, the count element is back at 0.
    EXPECT_EQ(lock[1], 0);

    // Locked: the listed model, without a transfer.
    f.ClearLogs();
    // Once locked, Detect returns what the first hook reports, here 3. The link's scaler type
    // follows it, and no transaction goes out.
    shown.listed = 3;
    EXPECT_EQ(detection.Detect(), 3);
    EXPECT_EQ(f.link.ScalerType(), 3);
    EXPECT_TRUE(f.Transactions().empty());
}

// A board whose identification reads the link reports as failed names no
// model: not the fallback, not a count towards the lock, nothing shown. On
// the bridge a garbage reply fails the identification read's echo test.
TEST(ModelDetection, ABoardThatDoesNotAnswerNamesNoModel) {
    using testing_support::LinkFault;
    struct Case {
        int link;
        LinkFault fault;
    };
    const Case cases[] = {{vex::kCommIic, LinkFault::Silent},
                          {vex::kCommIic, LinkFault::Garbage},
                          {vex::kCommIic, LinkFault::Gone},
                          {vex::kCommUsb, LinkFault::Silent},
                          {vex::kCommUsb, LinkFault::Garbage},
                          {vex::kCommUsb, LinkFault::Gone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + " " + testing_support::LinkFaultName(c.fault));
        DeviceBench f(c.link, 6);
        testing_support::StrikeLinkFault(f.board, c.link, c.fault);
        vex::ModelDetection detection(f.link);
        // The lock state is preset to {6, 1}; a failed identification must leave it untouched.
        detection.TypeLock = {6, 1};
        ShownModel shown(detection);
        EXPECT_EQ(detection.Detect(), std::nullopt);
        // The link keeps the bench's model 6 rather than taking the fallback.
        EXPECT_EQ(f.link.ScalerType(), 6);
        EXPECT_EQ(detection.TypeLock, (vex::ModelLockState{6, 1}));
        EXPECT_TRUE(shown.calls.empty());
    }

    // Readings that came through but name no model (the second one 0)
    // still give the fallback.
    DeviceBench f(vex::kCommIic, 6);
    vex::ModelDetection detection(f.link);
    ShownModel shown(detection);
    // A zero in page 0's register 0 yields the fallback type. The shown calls carry 9, which is
    // kFallbackScalerType's value here.
    f.board.scaler.Page(0)[0] = 0x00;
    EXPECT_EQ(detection.Detect(), vex::kFallbackScalerType);
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"select 9", "crystal 9"}));
}

struct OdBench : DeviceBench {
    // The OD memory model sits on the scaler at the page register that ODPageRegister gives for
    // the model (8 by default). It is created under the board lock.
    explicit OdBench(int link, int model = 8) : DeviceBench(link, model) {
        const auto lock = board.Lock();
        memory = std::make_unique<board::OdMemory>(board.scaler, vex::ODPageRegister(uint8_t(model)));
    }
    // The memory model is released under the board lock before the bench's board is torn down.
    ~OdBench() {
        const auto lock = board.Lock();
        memory.reset();
    }
    std::unique_ptr<board::OdMemory> memory;
};

TEST(OdWrites, CellsGoThroughTheRowColumnAndValueRegisters) {
    OdBench f(vex::kCommIic);
    // 0xC5 is seeded in page 3's 0xA1; after switching OD off the register reads 0x05, so bits
    // 0xC0 are cleared.
    f.board.scaler.Page(3)[0xA1] = 0xC5;
    vex::OdSwitchOffForWrite(f.link, f.clock, vex::ODPageRegister(8));
    std::vector<int> progress;
    vex::OdWriteCells(f.link, {{2, 3, 0xF9}, {3, 2, 0x06}}, [&](int written) { progress.push_back(written); });
    EXPECT_EQ(f.board.scaler.Page(3)[0xA1], 0x05) << "OD off";
    // Each cell is {row, column, value}, with row and column counted from 1 and stored at (row −
    // 1) × 33 + (column − 1). Row 2, column 3 lands at index 35.
    EXPECT_EQ(f.memory->Memory()[(2 - 1) * 33 + (3 - 1)], 0xF9);
    EXPECT_EQ(f.memory->Memory()[(3 - 1) * 33 + (2 - 1)], 0x06);
    // The progress callback gets the running count of cells written.
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
}

TEST(OdWrites, TheWholeTableGoesThroughTheBridgeWhateverTheLink) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        OdBench f(link);
        std::array<uint8_t, vex::kOdTableBytes> bytes{};
        // iota on uint8_t wraps at 256, so byte 1000 holds 1000 mod 256 = 232, which the
        // static_cast check at the end reproduces.
        std::iota(bytes.begin(), bytes.end(), uint8_t{0});
        std::vector<int> progress;
        EXPECT_TRUE(vex::OdWriteTable(f.link, f.clock, vex::ODPageRegister(8), bytes,
                                      [&](int percent) { progress.push_back(percent); }));
        std::vector<std::vector<uint8_t>> streamed;
        for (const auto& block : f.Requests()) {
            // Blocks with 0x11 at index 5, 0x6A at index 0 and at most 1 at index 4 are kept as
            // the streamed table; other requests are skipped.
            if (block[5] == 0x11 && block[0] == 0x6A && block[4] <= 1) streamed.push_back(block);
        }
        // One block sets the value port, then 33 blocks carry the table.
        ASSERT_EQ(streamed.size(), 1u + 33u) << link;
        EXPECT_EQ(streamed[0], (std::vector<uint8_t>{0x6A, 0x01, 0x00, 0x01, 0x01, 0x11, 0xB0})) << "the value port";
        // The last block carries 32 data bytes after its six header bytes.
        EXPECT_EQ(streamed[33].size(), 6u + 32u) << "the last block is one short";
        EXPECT_EQ(progress.front(), 0);
        // The final progress value uses integer division: 32 × 3300 / kOdTableBytes.
        EXPECT_EQ(progress.back(), 32 * 3300 / vex::kOdTableBytes);
        EXPECT_EQ(f.memory->Memory()[1000], static_cast<uint8_t>(1000));
    }
}

}  // namespace
