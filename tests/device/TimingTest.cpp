// The timing controller and the timing panel's reads without the windows:
// the window and control-byte forms over the debug slave and as MCU frames,
// and the reads that only a link carrying plain I2C takes, each in its own
// form on the printer port and the bridge.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "board/ScalerTiming.h"
#include "device/TimingController.h"
#include "device/TimingRegisters.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"

namespace {

using testing_support::DeviceBench;
using Frame = board::McuSerialPeer::Frame;
using Bytes = std::vector<uint8_t>;

struct TimingBench : DeviceBench {
    explicit TimingBench(int link, int scalerType = 9) : DeviceBench(link, scalerType) {
        const auto lock = board.Lock();
        timing = std::make_unique<board::ScalerTiming>(board.scaler);
    }
    ~TimingBench() {
        const auto lock = board.Lock();
        timing.reset();
    }
    Bytes Tcon(int first, int count) {
        const auto lock = board.Lock();
        return {timing->Tcon().begin() + first, timing->Tcon().begin() + first + count};
    }
    std::vector<Frame> Frames(size_t count) {
        EXPECT_TRUE(board.serialPeer.WaitForFrames(count, std::chrono::seconds(2)));
        return board.serialPeer.ReceivedFrames();
    }

    std::unique_ptr<board::ScalerTiming> timing;
};

const vex::TconWindow kWindow{0x123, 0x456, 0x789, 0xABC, 0x5A};
const Bytes kWindowBytes{0x23, 0x41, 0x56, 0x89, 0xA7, 0xBC, 0x5A};

TEST(TimingController, AWindowGoesByTheDebugSlaveAndReadsBack) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        TimingBench f(link);
        vex::TimingController tcon(f.link);
        tcon.WriteWindow(2, kWindow);
        EXPECT_EQ(f.Tcon(0x18, 7), kWindowBytes) << link;
        EXPECT_EQ(tcon.ReadWindow(2), kWindow) << link;
    }
}

TEST(TimingController, OverFramesTheWindowAndTheControlBytesAreFramesWithTheirFlags) {
    TimingBench f(vex::kCommRs232);
    vex::TimingController tcon(f.link);
    tcon.WriteWindow(0, kWindow);
    auto frames = f.Frames(15);
    EXPECT_EQ(frames[0], (Frame{0x5A, 0x01, 0x02, 0x03, 0x04})) << "the halt";
    EXPECT_EQ(frames[1], (Frame{0x5D, 0x74, 0x8B, 0x08, 0x00}));
    EXPECT_EQ(frames[2], (Frame{0x5D, 0x74, 0x8C, 0x23, 0x00}));
    EXPECT_EQ(f.Tcon(0x08, 7), kWindowBytes);
    EXPECT_TRUE(f.Transactions().empty());

    f.ClearLogs();
    tcon.WriteControlByte(3, 0x77);
    frames = f.Frames(3);
    EXPECT_EQ(frames, (std::vector<Frame>{{0x5A, 0x01, 0x02, 0x03, 0x04},
                                          {0x5D, 0x74, 0x8B, 0x03, 0x01},
                                          {0x5D, 0x74, 0x8C, 0x77, 0x01}}));
    EXPECT_EQ(f.Tcon(3, 1), Bytes{0x77});

    const auto bytes = tcon.ReadControlBytes();
    EXPECT_EQ(bytes[3], std::optional<uint8_t>(0x77));
}

TEST(TimingController, OverFramesAMissingReplyWritesNoBits) {
    TimingBench f(vex::kCommRs232);
    vex::TimingController tcon(f.link);
    f.board.serialPeer.SetSilent(true);
    f.link.SetFrameReplyTimeout(20);
    std::array<uint8_t, 256> image{};
    tcon.SetBits(0x8C, 0x04, 0x04, image);
    // A run frame after it marks the end: frames arrive in order.
    f.link.McuRun(vex::LinkOf(vex::kCommRs232));
    EXPECT_EQ(f.Frames(4), (std::vector<Frame>{{0x5A, 0x01, 0x02, 0x03, 0x04},
                                               {0x5D, 0x74, 0x8B, 0x02, 0x01},
                                               {0x5C, 0x74, 0x8C, 0x01, 0x01},
                                               {0x5B, 0x04, 0x03, 0x02, 0x01}}));
}

TEST(TimingController, ABitFieldOverTheDebugSlaveLandsInTheImageToo) {
    TimingBench f(vex::kCommIic);
    vex::TimingController tcon(f.link);
    {
        const auto lock = f.board.Lock();
        f.timing->Tcon()[2] = 0x0F;
    }
    std::array<uint8_t, 256> image{};
    tcon.SetBits(0x8C, 0x30, 0x10, image);
    EXPECT_EQ(tcon.ReplyByte(), 0x0F);
    EXPECT_EQ(image[0x8C], 0x0F);
    EXPECT_EQ(f.Tcon(2, 1), Bytes{0x1F});
}

TEST(TimingRegisters, TheDisplayPortIsReadInEachLinksFormAndNotOverTheOthers) {
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommDdcci, vex::kCommRs232}) {
        TimingBench f(link);
        {
            const auto lock = f.board.Lock();
            for (int i = 0; i < 22; ++i) f.timing->DisplayPort()[static_cast<size_t>(i)] = static_cast<uint8_t>(0x30 + i);
        }
        f.ClearLogs();
        const std::array<uint8_t, 32> port = vex::ReadDisplayPort(f.link);
        const auto transactions = f.Transactions();
        if (link == vex::kCommDdcci || link == vex::kCommRs232) {
            EXPECT_EQ(port, (std::array<uint8_t, 32>{})) << link;
            EXPECT_TRUE(transactions.empty()) << link;
            continue;
        }
        for (int i = 0; i < 22; ++i) EXPECT_EQ(port[static_cast<size_t>(i)], 0x30 + i) << link;
        if (link == vex::kCommIic) {
            // The index written, then each fetch left open and read at 0x01.
            ASSERT_EQ(transactions.size(), 2u + 22u);
            EXPECT_EQ(transactions[2], "S @6A+ 41+ 2B+ Sr @6A+ 01+ Sr @6B+ r30- P");
        } else {
            EXPECT_EQ(f.Requests().size(), 2u + 2u) << "the index, then two 16-reading requests";
        }
    }
}

TEST(TimingRegisters, HighPeriodsAndClockRegistersOnlyOverPlainI2c) {
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommDdcci}) {
        TimingBench f(link);
        {
            const auto lock = f.board.Lock();
            f.timing->HorizontalHigh() = {0x12, 0x34};
            f.timing->VerticalHigh() = {0x56, 0x78};
        }
        const size_t mark = f.board.scaler.Writes().size();
        const vex::HighPeriods periods = vex::ReadHighPeriods(f.link, 0x02);
        const bool plain = link != vex::kCommDdcci;
        EXPECT_EQ(periods.horizontal, (plain ? std::array<uint8_t, 2>{0x12, 0x34} : std::array<uint8_t, 2>{})) << link;
        EXPECT_EQ(periods.vertical, (plain ? std::array<uint8_t, 2>{0x56, 0x78} : std::array<uint8_t, 2>{})) << link;
        // Register 0x58 goes back on every link.
        EXPECT_EQ(f.board.scaler.Writes().back(), (std::pair<uint8_t, uint8_t>{0x58, 0x02})) << link;
        EXPECT_EQ(f.board.scaler.Writes().size() - mark, plain ? 3u : 1u) << link;
        // Page 1 is selected for the clock registers only where they are read.
        const size_t before = f.board.scaler.Writes().size();
        vex::ReadClockRegisters(f.link, 9);
        EXPECT_EQ(f.board.scaler.Writes().size() - before, plain ? 1u : 0u) << link;
    }
}

}  // namespace
