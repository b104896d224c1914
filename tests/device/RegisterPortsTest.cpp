// The access-port window's transfers and the compare window's write-back
// without the windows, on a scaler of plain registers: the registers each
// writes in order, what it reads back, and where a failed access ends it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "device/AccessPortTransfers.h"
#include "device/DumpWriteBack.h"
#include "link/ScalerModels.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkFailures.h"

namespace {

using testing_support::DeviceBench;
using testing_support::DebugSlaveGoesSilent;
using testing_support::FaultOnWrite;
using PortWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// Runs the access-port transfers and the dump write-backs against a scaler of plain registers and
// checks every register write they cause, in order. PortsBench seeds 0x8C, the page register 0xA0
// and the bank registers 0xE4 and 0xE6 under the board lock, then notes the write log's length so
// that Written() holds only what a test caused. Failures come from a debug slave that is silent
// from the start (GoSilent) or falls silent right after a chosen register's write (FaultOnWrite).
// Each test then checks where the writes stop and which access the result names.
struct PortsBench : DeviceBench {
    PortsBench() {
        const auto lock = board.Lock();
        for (const auto& [reg, value] : PortWrites{{0x8C, 0x5A}, {0xA0, 0x02}, {0xE4, 0xF1}, {0xE6, 0x33}}) {
            board.scaler.Set(reg, value);
        }
        mark = board.scaler.Writes().size();
    }
    PortWrites Written() const { return {board.scaler.Writes().begin() + static_cast<long>(mark), board.scaler.Writes().end()}; }
    void GoSilent() { board.pcBus.SetAbsent(board.DebugSlaveAddress(), true); }
    size_t mark = 0;
};

// Index register 0x8B, index 0x10, data register 0x8C: the index goes to 0x8B and every value goes
// to 0x8C.
const vex::AccessPortSelect kIndexedPort{0x8B, 0x10, 0x8C};

TEST(AccessPortTransfers, TheIndexGoesFirstThenTheDataRegister) {
    PortsBench f;
    std::array<uint8_t, 4> values{};
    EXPECT_TRUE(vex::ReadAccessPort(f.link, kIndexedPort, values));
    EXPECT_EQ(values, (std::array<uint8_t, 4>{0x5A, 0x5A, 0x5A, 0x5A})) << "the data register, without auto-increment";
    EXPECT_TRUE(vex::WriteAccessPort(f.link, kIndexedPort, std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_TRUE(vex::WriteAccessPortCell(f.link, {0x8B, 0x12, 0x8C}, 9));
    // The read of four writes the index once and then only reads 0x8C, so all four values are the
    // seeded 0x5A. The write of three sends the index again and then each value to the same data
    // register.
    EXPECT_EQ(f.Written(), (PortWrites{{0x8B, 0x10}, {0x8B, 0x10}, {0x8C, 1}, {0x8C, 2}, {0x8C, 3}, {0x8B, 0x12}, {0x8C, 9}}));
}

TEST(AccessPortTransfers, AWriteThatFailsStopsTheRunButACellSendsItsValueAnyway) {
    {
        PortsBench f;
        // The write to 0x8C lands and then the debug slave goes silent, so only the value 1
        // reaches the scaler and the run returns false.
        FaultOnWrite fault(f.board, 0x8C, std::nullopt, DebugSlaveGoesSilent(f.board));
        EXPECT_FALSE(vex::WriteAccessPort(f.link, kIndexedPort, std::array<uint8_t, 3>{1, 2, 3}));
        EXPECT_EQ(f.Written(), (PortWrites{{0x8B, 0x10}, {0x8C, 1}})) << "the value after the failed one is not sent";
    }
    PortsBench f;
    f.GoSilent();
    f.board.pcBus.ClearLog();
    // With the slave silent from the start, a one-value port write stops once its index write
    // fails, so this count is the cost of one write.
    EXPECT_FALSE(vex::WriteAccessPort(f.link, kIndexedPort, std::array<uint8_t, 1>{1}));
    const size_t oneWrite = f.Transactions().size();
    f.board.pcBus.ClearLog();
    // A cell does not stop after its failed index write; it still sends the value, which doubles
    // the count.
    EXPECT_FALSE(vex::WriteAccessPortCell(f.link, kIndexedPort, 9));
    EXPECT_EQ(f.Transactions().size(), 2 * oneWrite) << "the index and the value";
}

TEST(DumpWriteBack, APlainRegisterAndAPortItemAreWrittenOnTheirPageAndReadBack) {
    PortsBench f;
    vex::WriteBackResult plain = vex::WriteBackDumpValue(f.link, f.clock, 0x30, 0x44, 2, 0xA0, std::nullopt);
    EXPECT_EQ(plain.readBack, std::optional<uint8_t>(0x44));
    EXPECT_FALSE(plain.failedWrite);
    // A port item writes its index 0x85 to 0x2A, the register just below the data register 0x2B,
    // before the value. With page register 0 no page write appears, and the index is written twice
    // more after the value before the read-back of 0x45.
    const vex::WriteBackResult item = vex::WriteBackDumpValue(f.link, f.clock, 0x2B, 0x45, 0, 0, uint8_t{0x85});
    EXPECT_EQ(item.readBack, std::optional<uint8_t>(0x45));
    EXPECT_EQ(f.Written(), (PortWrites{{0xA0, 2}, {0x30, 0x44}, {0x2A, 0x85}, {0x2B, 0x45}, {0x2A, 0x85}, {0x2A, 0x85}}));
}

// The 8-page model of metadata row 0, whose banked port is 0xE4/0xE6/0xE7.
const vex::ScalerModelRow& Slot0Model() { return *vex::ScalerModelRowOfSlot(0); }

TEST(DumpWriteBack, ABankedItemSelectsItsBankAndGivesPageBankAndIndexBack) {
    PortsBench f;
    const vex::WriteBackResult result = vex::WriteBackBankedDumpValue(f.link, f.clock, Slot0Model(), 0, 0xE7, 2, 0x05, 0x77);
    EXPECT_EQ(result.readBack, std::optional<uint8_t>(0x77));
    // 0xA0 takes page 7, and 0xE4 goes from 0xF1 to 0xF2, keeping its upper bits. The index 0x05
    // and the value follow. After the index is written again for the read-back, the saved index,
    // bank and page go back in the reverse of the order they were selected.
    EXPECT_EQ(f.Written(), (PortWrites{{0xA0, 7}, {0xE4, 0xF2}, {0xE6, 0x05}, {0xE7, 0x77}, {0xE6, 0x05},
                                   {0xE6, 0x33}, {0xE4, 0xF1}, {0xA0, 0x02}}));
}

TEST(DumpWriteBack, WhatFailedIsNamedAndNothingIsWrittenAfterIt) {
    {
        PortsBench f;
        f.GoSilent();
        const vex::WriteBackResult result = vex::WriteBackBankedDumpValue(f.link, f.clock, Slot0Model(), 0, 0xE7, 2, 0x05, 0x77);
        EXPECT_EQ(result.unreadSaved, std::optional<int>(0xA0)) << "the page could not be put back";
        EXPECT_TRUE(f.Written().empty());
    }
    {
        PortsBench f;
        FaultOnWrite fault(f.board, 0xE4, std::nullopt, DebugSlaveGoesSilent(f.board));
        const vex::WriteBackResult result = vex::WriteBackBankedDumpValue(f.link, f.clock, Slot0Model(), 0, 0xE7, 2, 0x05, 0x77);
        // The write to 0xE4 lands before the slave falls silent, so the next write, the index to
        // 0xE6, is the one named and nothing reaches the scaler after it.
        EXPECT_EQ(result.failedWrite, std::optional<int>(0xE6));
        EXPECT_FALSE(result.readBack);
        EXPECT_EQ(f.Written(), (PortWrites{{0xA0, 7}, {0xE4, 0xF2}}));
    }
    {
        // The item went through, but the board fell silent once the index was
        // given back: the bank left selected is told, not a good write-back.
        PortsBench f;
        FaultOnWrite fault(f.board, 0xE6, uint8_t{0x33}, DebugSlaveGoesSilent(f.board));
        const vex::WriteBackResult result = vex::WriteBackBankedDumpValue(f.link, f.clock, Slot0Model(), 0, 0xE7, 2, 0x05, 0x77);
        EXPECT_EQ(result.failedWrite, std::optional<int>(0xE4));
        EXPECT_EQ(f.Written(), (PortWrites{{0xA0, 7}, {0xE4, 0xF2}, {0xE6, 0x05}, {0xE7, 0x77}, {0xE6, 0x05}, {0xE6, 0x33}}));
    }
    PortsBench f;
    FaultOnWrite fault(f.board, 0xA0, std::nullopt, DebugSlaveGoesSilent(f.board));
    const vex::WriteBackResult result = vex::WriteBackDumpValue(f.link, f.clock, 0x30, 0x44, 2, 0xA0, std::nullopt);
    EXPECT_EQ(result.failedWrite, std::optional<int>(0x30));
    EXPECT_EQ(f.Written(), (PortWrites{{0xA0, 2}}));
}

}  // namespace
