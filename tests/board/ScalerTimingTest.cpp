// The scaler's timing blocks on the simulated board, reached as the bench
// reaches them: through the MCU's debug slave on the PC's bus and through
// the USB bridge.

#include "board/ScalerTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/BusMaster.h"
#include "board/SimBoard.h"
#include "tests/support/DebugSlaveRegisters.h"

namespace board {
namespace {

constexpr uint8_t kSlave = 0x6A;

// A board with an eight-page scaler (paged models carry the ports).
struct TimingBoard {
    TimingBoard() : board(ScalerModelOf(0xD2, 8, 0xA0)), timing(board.scaler) {}

    // The debug slave's register write and fetch, as the printer-port link sends them.
    void Write(uint8_t reg, uint8_t value) { testing_support::WriteScalerRegister(board, reg, value); }
    uint8_t Read(uint8_t reg) { return testing_support::ReadScalerRegister(board, reg); }

    SimBoard board;
    ScalerTiming timing;
};

TEST(ScalerTiming, TheTimingControllersDataPortReachesTheIndexedByteWithoutAdvancing) {
    TimingBoard b;
    b.Write(0x8B, 0x70);
    b.Write(0x8C, 0x23);
    b.Write(0x8B, 0x71);
    b.Write(0x8C, 0x41);
    EXPECT_EQ(b.timing.Tcon()[0x70], 0x23);
    EXPECT_EQ(b.timing.Tcon()[0x71], 0x41);
    EXPECT_NE(b.board.scaler.Page(0)[0x8C], 0x41) << "the data port's byte goes to the controller only";

    b.Write(0x8B, 0x70);
    EXPECT_EQ(b.Read(0x8C), 0x23);
    EXPECT_EQ(b.Read(0x8C), 0x23) << "a fetch does not advance the index";

    // Other ports for the chips that use them.
    b.timing.SetTconPorts(0x95, 0x96);
    b.Write(0x95, 0x03);
    b.Write(0x96, 0x5A);
    EXPECT_EQ(b.timing.Tcon()[0x03], 0x5A);
}

TEST(ScalerTiming, SixteenFetchesOfTheDataPortAllGiveTheIndexedByte) {
    TimingBoard b;
    b.timing.Tcon()[0x02] = 0x77;
    b.Write(0x8B, 0x02);
    const int before = b.timing.TconFetches();
    const auto lock = b.board.Lock();
    // As a fixed-register USB read of 16 bytes fetches it.
    std::vector<uint8_t> bytes(16, 0xEE);
    for (auto& byte : bytes) {
        WriteBytes(b.board.pcBus, {kSlave, 0x41, 0x8C});
        RandomRead(b.board.pcBus, kSlave, 0x08, 1, &byte);
    }
    EXPECT_EQ(b.timing.TconFetches() - before, 16);
    EXPECT_EQ(bytes, std::vector<uint8_t>(16, 0x77));
}

TEST(ScalerTiming, TheDisplayTimingPortAdvancesOnEveryFetchAndAnswersAtSubAddress01WithoutStop) {
    TimingBoard b;
    for (int i = 0; i < 32; ++i) b.timing.DisplayPort()[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    b.Write(0x2A, 0x00);
    const auto lock = b.board.Lock();
    I2cBus& bus = b.board.pcBus;
    std::vector<uint8_t> got;
    for (int i = 0; i < 3; ++i) {
        bus.Start();
        bus.Address(kSlave);
        bus.WriteByte(0x41);
        bus.WriteByte(0x2B);
        // No STOP: a random read at sub-address 0x01 follows.
        uint8_t value = 0;
        RandomRead(bus, kSlave, 0x01, 1, &value);
        got.push_back(value);
    }
    EXPECT_EQ(got, (std::vector<uint8_t>{0x40, 0x41, 0x42}));
    EXPECT_EQ(b.timing.DisplayPortIndex(), 3);

    // Any other command in between: sub-address 0x01 is no fetch result.
    WriteBytes(bus, {kSlave, 0x41, 0x2B});
    WriteBytes(bus, {kSlave, 0x80, 0x01});
    uint8_t value = 0xEE;
    RandomRead(bus, kSlave, 0x01, 1, &value);
    EXPECT_NE(value, 0x43);
}

TEST(ScalerTiming, Bit0Of58SelectsTheHighPeriodsIn56And57) {
    TimingBoard b;
    b.timing.HorizontalHigh() = {0x31, 0x32};
    b.timing.VerticalHigh() = {0x51, 0x52};
    b.Write(0x58, 0x10);
    EXPECT_EQ(b.Read(0x56), 0x31);
    EXPECT_EQ(b.Read(0x57), 0x32);
    b.Write(0x58, 0x11);
    EXPECT_EQ(b.Read(0x56), 0x51);
    EXPECT_EQ(b.Read(0x57), 0x52);
    EXPECT_EQ(b.board.scaler.Get(0x58), 0x11);

    // The one-page models have plain registers there.
    SimBoard small(ScalerModelOf(0x25, 1, 0x00));
    ScalerTiming timing(small.scaler);
    timing.HorizontalHigh() = {0x31, 0x32};
    small.scaler.Set(0x56, 0x99);
    const auto lock = small.Lock();
    WriteBytes(small.pcBus, {kSlave, 0x41, 0x56});
    uint8_t value = 0;
    RandomRead(small.pcBus, kSlave, 0x08, 1, &value);
    EXPECT_EQ(value, 0x99);
}

TEST(ScalerTiming, AMeasurementFinishesAfterItsPollsAndLoadsTheResults) {
    struct Case {
        const char* name;
        int polls;
        uint8_t error52;
        uint8_t error54;
        int busyReads;        // reads of 0x52 with bit 5 set before it clears; -1 never within 50
        uint8_t expected52;
        uint8_t expected54;
    };
    const Case cases[] = {
        {"after three polls", 3, 0, 0, 3, 0x0A, 0x42},
        {"at once", 0, 0, 0, 0, 0x0A, 0x42},
        {"flagged by 0x52", 2, 0x10, 0, 2, 0x1A, 0x42},
        {"flagged by 0x54", 2, 0, 0x30, 2, 0x0A, 0x72},
        {"never", ScalerTiming::kNeverFinishes, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimingBoard b;
        b.timing.SetMeasurePolls(c.polls);
        for (int i = 0; i < ScalerTiming::kResultCount; ++i) b.timing.MeasureResult()[static_cast<size_t>(i)] = static_cast<uint8_t>(0x47 + i);
        b.timing.MeasureResult()[0x52 - 0x47] = 0x2A;  // bit 5 is the busy flag, cleared on loading
        b.timing.MeasureResult()[0x54 - 0x47] = 0x42;
        b.timing.InjectErrors(c.error52, c.error54);
        b.Write(0x52, 0x00);
        EXPECT_FALSE(b.timing.Measuring());
        b.Write(0x52, 0x20);
        EXPECT_TRUE(b.timing.Measuring());
        int busy = 0;
        while (busy < 50 && (b.Read(0x52) & 0x20) != 0) ++busy;
        if (c.busyReads < 0) {
            EXPECT_EQ(busy, 50);
            EXPECT_TRUE(b.timing.Measuring());
            continue;
        }
        EXPECT_EQ(busy, c.busyReads);
        EXPECT_EQ(b.Read(0x52), c.expected52);
        EXPECT_EQ(b.Read(0x54), c.expected54);
        EXPECT_EQ(b.Read(0x47), 0x47);
        EXPECT_EQ(b.Read(0x5A), 0x5A);
    }
}

TEST(ScalerTiming, DetachesFromTheScalerWhenGone) {
    SimBoard board(ScalerModelOf(0xD2, 8, 0xA0));
    const ScalerHooks* ptr = nullptr;
    {
        ScalerTiming timing(board.scaler);
        EXPECT_TRUE(board.scaler.IsAttached(&timing));
        ptr = &timing;
    }
    EXPECT_FALSE(board.scaler.IsAttached(ptr));
}

}  // namespace
}  // namespace board
