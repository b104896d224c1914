// The register bench's sequences without the main window: the grid's write
// and read-back with the timing controller's index first, the page read and
// the bit editor's write, on every link: debug-slave commands over the
// printer port, bridge requests over USB, MCU frames over RS-232.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "device/RegisterBench.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::DeviceBench;
using Frame = board::McuSerialPeer::Frame;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

RegisterWrites WritesSince(const DeviceBench& f, size_t mark) {
    const auto& all = f.board.scaler.Writes();
    return {all.begin() + static_cast<long>(mark), all.end()};
}

std::vector<Frame> Frames(DeviceBench& f, size_t count) {
    EXPECT_TRUE(f.board.serialPeer.WaitForFrames(count, std::chrono::seconds(2)));
    return f.board.serialPeer.ReceivedFrames();
}

class RegisterBenchPerLink : public ::testing::TestWithParam<int> {
protected:
    RegisterBenchPerLink() : f(GetParam(), 7) {}
    bool Frames() const { return GetParam() == vex::kCommRs232; }
    DeviceBench f;
};

INSTANTIATE_TEST_SUITE_P(Links, RegisterBenchPerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb),
                         testing_support::LinkName);

TEST_P(RegisterBenchPerLink, AGridWriteToTheDataPortWritesTheIndexFirst) {
    const size_t mark = f.board.scaler.Writes().size();
    vex::WriteGridRegister(f.link, 0x8C, 0x34, vex::IndexSelect{0x8B, 0x12});
    if (Frames()) {
        EXPECT_EQ(::Frames(f, 2), (std::vector<Frame>{{0x5D, 0x74, 0x8B, 0x12, 0x00}, {0x5D, 0x74, 0x8C, 0x34, 0x00}}));
        EXPECT_TRUE(f.Transactions().empty()) << "nothing goes the printer-port way";
    }
    EXPECT_EQ(WritesSince(f, mark), (RegisterWrites{{0x8B, 0x12}, {0x8C, 0x34}}));
}

TEST_P(RegisterBenchPerLink, AGridReadBackGivesTheChipsByteAndOverFramesOnlyWhenItsReplyIsTaken) {
    f.board.scaler.Set(0x31, 0x3C);
    vex::PageImage image{};
    const vex::GridReadBack read = vex::ReadGridRegister(f.link, 0x31, std::nullopt, true, image);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(read.value, std::optional<uint8_t>(0x3C));
    const std::optional<uint8_t> again = vex::ReadGridRegister(f.link, 0x31, std::nullopt, false, image).value;
    if (Frames()) {
        EXPECT_FALSE(again) << "the frame goes out, its reply is not taken";
        EXPECT_EQ(::Frames(f, 2), (std::vector<Frame>{{0x5C, 0x74, 0x31, 0x01, 0x00}, {0x5C, 0x74, 0x31, 0x01, 0x00}}));
    } else {
        EXPECT_EQ(again, std::optional<uint8_t>(0x3C));
    }
}

TEST_P(RegisterBenchPerLink, APageReadFillsTheImageAndPutsTheReadBitBack) {
    // Model 7 has pages behind 0xA0; register 0x52 holds 0x01 before the read.
    f.board.scaler.Set(0x52, 0x01);
    f.ClearLogs();
    const size_t mark = f.board.scaler.Writes().size();
    vex::PageImage image{};
    bool pageArrived = false;
    const vex::PageReadResult read = vex::ReadRegisterPage(f.link, 2, image, [&] { pageArrived = true; });
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.taken);
    EXPECT_EQ(read.overFrames, Frames());
    const auto view = f.board.scaler.View();
    for (int reg = 0; reg < 256; ++reg) {
        if (reg != 0x52) { ASSERT_EQ(image[static_cast<size_t>(reg)], view[static_cast<size_t>(reg)]) << reg; }
    }
    if (Frames()) {
        // The rows come as frames; 0x52 and the page register go the
        // printer-port way before them and are not put back.
        EXPECT_FALSE(pageArrived);
        EXPECT_EQ(WritesSince(f, mark), (RegisterWrites{{0x52, 0x41}, {0xA0, 2}}));
        const auto frames = ::Frames(f, 17);
        EXPECT_EQ(frames.front(), (Frame{0x5A, 0x01, 0x02, 0x03, 0x04}));
        EXPECT_EQ(frames[16], (Frame{0x5C, 0x74, 0xF0, 0x10, 0x00}));
        return;
    }
    EXPECT_TRUE(pageArrived);
    EXPECT_EQ(WritesSince(f, mark), (RegisterWrites{{0x52, 0x41}, {0xA0, 2}, {0x52, 0x41}, {0xA0, 2}}));
    if (GetParam() == vex::kCommUsb) {
        // The halt is the caller's; the page itself is one long read.
        const auto requests = f.Requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r[5] == 0x16; }), 1);
    } else {
        EXPECT_EQ(f.Transactions().front(), "S @6A+ 80+ 01+ P");
    }
}

TEST_P(RegisterBenchPerLink, TheBitEditorsWriteGoesAsAFrameOverRs232) {
    const size_t mark = f.board.scaler.Writes().size();
    const uint64_t turns = f.pacer.TurnsAsked();
    vex::WriteAdjustedRegister(f.link, 0x40, 0x81, 10);
    if (Frames()) {
        EXPECT_EQ(::Frames(f, 1), (std::vector<Frame>{{0x5D, 0x74, 0x40, 0x81, 0x00}}));
        EXPECT_EQ(f.pacer.TurnsAsked() - turns, (20u + 10u) * 100000u) << "the MCU's time, then the editor's";
    }
    EXPECT_EQ(WritesSince(f, mark), (RegisterWrites{{0x40, 0x81}}));
}

// On the printer port every debug-slave command is acknowledged or not: a
// register write whose register command went unanswered sent its value to
// another register, and a read-back from a silent slave gave its address
// byte, not the register.
TEST(RegisterBench, WhatTheSlaveDidNotTakeIsAFailureNotAValue) {
    testing_support::DeviceBench f;
    const uint8_t slave = f.board.DebugSlaveAddress();
    f.board.pcBus.SetAbsentFor(slave, 1);  // the register command only
    EXPECT_FALSE(vex::WriteGridRegister(f.link, 0x31, 0x5A, std::nullopt));
    f.board.pcBus.SetAbsentFor(slave, 1);
    EXPECT_FALSE(vex::WriteAdjustedRegister(f.link, 0x31, 0x5A, 0));
    f.board.pcBus.SetAbsentFor(slave, 1);  // the index port's write before the data port's
    EXPECT_FALSE(vex::WriteGridRegister(f.link, 0x8C, 0x34, vex::IndexSelect{0x8B, 0x12}));
    EXPECT_TRUE(vex::WriteGridRegister(f.link, 0x31, 0x5A, std::nullopt));

    f.board.pcBus.SetAbsent(slave, true);
    const vex::PageImage image{};
    const vex::GridReadBack read = vex::ReadGridRegister(f.link, 0x31, std::nullopt, true, image);
    EXPECT_TRUE(read.failed);
    EXPECT_FALSE(read.value);
}

// A page read whose page register write the slave did not take reads
// another page: its bytes are not taken and the read fails as a write. A
// page register not put back after a good read keeps the bytes and fails
// the same way.
TEST(RegisterBench, APageReadCountsEveryWriteOfItsSequence) {
    const struct {
        const char* name;
        int store;  // the store of 0x52 after which the next two transfers are not answered
        bool taken;
    } cases[] = {{"page register not selected", 1, false}, {"page register not put back", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(vex::kCommIic, 7);
        const uint8_t slave = f.board.DebugSlaveAddress();
        const testing_support::FaultOnWrite fault(
            f.board, 0x52, std::nullopt, [&f, slave] { f.board.pcBus.SetAbsentFor(slave, 2); }, c.store);
        vex::PageImage image;
        image.fill(0xEE);
        bool arrived = false;
        const vex::PageReadResult read = vex::ReadRegisterPage(f.link, 2, image, [&] { arrived = true; });
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.writeFailed);
        EXPECT_EQ(arrived, c.taken);
        EXPECT_EQ(image[0x10], c.taken ? f.board.scaler.View()[0x10] : 0xEE);
    }
}

TEST(RegisterBench, ADeadBusReadsOneByteOrACountWithoutWrap) {
    const struct {
        std::array<uint8_t, 5> first;
        bool dead;
    } cases[] = {{{0x6A, 0x6A, 0x6A, 0x6A, 0x6A}, true},
                 {{0x10, 0x11, 0x12, 0x13, 0x14}, true},
                 {{0xFE, 0xFF, 0x00, 0x01, 0x02}, false},
                 {{0x10, 0x12, 0x14, 0x16, 0x18}, false}};
    for (const auto& c : cases) {
        vex::PageImage image{};
        std::copy(c.first.begin(), c.first.end(), image.begin());
        EXPECT_EQ(vex::LooksLikeDeadBus(image), c.dead) << int(c.first[0]) << " " << int(c.first[1]);
    }
}

}  // namespace
