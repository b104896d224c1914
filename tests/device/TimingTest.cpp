// The timing controller and the timing panel's sequences without the
// windows: the window and control-byte forms over the debug slave and as MCU
// frames, the reads that only a link carrying plain I2C takes, each in its
// own form on the printer port and the bridge, and "Measure" with the
// source and input switches, up to the access that failed.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/ScalerTiming.h"
#include "device/TimingController.h"
#include "device/TimingRegisters.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkFailures.h"

namespace {

using testing_support::DeviceBench;
using Frame = board::McuSerialPeer::Frame;
using Bytes = std::vector<uint8_t>;

// Exercises the timing controller and the timing-register reads on a simulated board whose scaler
// carries a ScalerTiming. The checks cover bytes landing in its timing image, MCU frames the
// serial peer receives, debug-slave transactions, bridge requests and the writes the scaler logs.
// TimingBench creates the ScalerTiming under the board lock and resets it under the lock in its
// destructor, before the base bench tears the board down. Its helpers copy image bytes under the
// lock and wait up to two seconds for frames. MeasureBench adds a prepared 0x52 and measurement
// results, and each Measure case checks what its ending left in 0x52.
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
        // Copies count bytes from offset first while holding the lock, so the slice is not read
        // while the board changes it; first plus count must stay within the image.
        return {timing->Tcon().begin() + first, timing->Tcon().begin() + first + count};
    }
    std::vector<Frame> Frames(size_t count) {
        EXPECT_TRUE(board.serialPeer.WaitForFrames(count, std::chrono::seconds(2)));
        // Returns every frame received so far, which can be more than count.
        return board.serialPeer.ReceivedFrames();
    }

    std::unique_ptr<board::ScalerTiming> timing;
};

const vex::TconWindow kWindow{0x123, 0x456, 0x789, 0xABC, 0x5A};
// Each pair of 12-bit values packs into three bytes. 0x123 and 0x456 give 0x23, then 0x41 (the 4
// of 0x456 above the 1 of 0x123), then 0x56. 0x789 and 0xABC give 0x89, 0xA7 and 0xBC, and 0x5A
// follows unchanged.
const Bytes kWindowBytes{0x23, 0x41, 0x56, 0x89, 0xA7, 0xBC, 0x5A};

TEST(TimingController, AWindowGoesByTheDebugSlaveAndReadsBack) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        TimingBench f(link);
        vex::TimingController tcon(f.link);
        tcon.WriteWindow(2, kWindow);
        // Window 2 starts at image offset 0x18, and window 0, in the next test, at 0x08, so
        // windows sit eight bytes apart.
        EXPECT_EQ(f.Tcon(0x18, 7), kWindowBytes) << link;
        EXPECT_EQ(tcon.ReadWindow(2), kWindow) << link;
    }
}

TEST(TimingController, OverFramesTheWindowAndTheControlBytesAreFramesWithTheirFlags) {
    TimingBench f(vex::kCommRs232);
    vex::TimingController tcon(f.link);
    tcon.WriteWindow(0, kWindow);
    auto frames = f.Frames(15);
    // Fifteen frames are one halt followed by an index frame to 0x8B and a data frame to 0x8C for
    // each of the seven bytes; window frames carry flag 0x00.
    EXPECT_EQ(frames[0], (Frame{0x5A, 0x01, 0x02, 0x03, 0x04})) << "the halt";
    EXPECT_EQ(frames[1], (Frame{0x5D, 0x74, 0x8B, 0x08, 0x00}));
    EXPECT_EQ(frames[2], (Frame{0x5D, 0x74, 0x8C, 0x23, 0x00}));
    EXPECT_EQ(f.Tcon(0x08, 7), kWindowBytes);
    EXPECT_TRUE(f.Transactions().empty());

    f.ClearLogs();
    tcon.WriteControlByte(3, 0x77);
    frames = f.Frames(3);
    // A control byte gets the same halt and index-then-data pair, with flag 0x01 and its own index
    // 3.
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
    // The 0x5C frame on 0x8C for index 2 gets no reply, so no frame writing the bits follows
    // before the run frame.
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
    // The image takes the reply 0x0F, while the scaler's byte becomes 0x0F with the mask 0x30
    // cleared and 0x10 set, which is 0x1F.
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
        const std::optional<std::array<uint8_t, 32>> read = vex::ReadDisplayPort(f.link);
        ASSERT_TRUE(read) << link;
        const std::array<uint8_t, 32>& port = *read;
        const auto transactions = f.Transactions();
        if (link == vex::kCommDdcci || link == vex::kCommRs232) {
            // DDC/CI and RS-232 still return a value, all zeros, without any debug-slave
            // transaction.
            EXPECT_EQ(port, (std::array<uint8_t, 32>{})) << link;
            EXPECT_TRUE(transactions.empty()) << link;
            continue;
        }
        for (int i = 0; i < 22; ++i) EXPECT_EQ(port[static_cast<size_t>(i)], 0x30 + i) << link;
        if (link == vex::kCommIic) {
            // The index written, then each fetch left open and read at 0x01.
            ASSERT_EQ(transactions.size(), 2u + 22u);
            // Two transactions set the index and each of the 22 bytes takes one more; the third
            // transaction is the fetch of the first byte, 0x30.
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
        const std::optional<vex::HighPeriods> read = vex::ReadHighPeriods(f.link, 0x02);
        ASSERT_TRUE(read) << link;
        const vex::HighPeriods& periods = *read;
        const bool plain = link != vex::kCommDdcci;
        // DDC/CI returns a value with both periods zero.
        EXPECT_EQ(periods.horizontal, (plain ? std::array<uint8_t, 2>{0x12, 0x34} : std::array<uint8_t, 2>{})) << link;
        EXPECT_EQ(periods.vertical, (plain ? std::array<uint8_t, 2>{0x56, 0x78} : std::array<uint8_t, 2>{})) << link;
        // Register 0x58 goes back on every link.
        EXPECT_EQ(f.board.scaler.Writes().back(), (std::pair<uint8_t, uint8_t>{0x58, 0x02})) << link;
        // Plain links make three scaler writes and DDC/CI makes one; on each, the last write puts
        // 0x58 back to the 0x02 passed in.
        EXPECT_EQ(f.board.scaler.Writes().size() - mark, plain ? 3u : 1u) << link;
        // Page 1 is selected for the clock registers only where they are read.
        const size_t before = f.board.scaler.Writes().size();
        EXPECT_TRUE(vex::ReadClockRegisters(f.link, 9)) << link;
        EXPECT_EQ(f.board.scaler.Writes().size() - before, plain ? 1u : 0u) << link;
    }
}

// Register 0x52 set up as the page read leaves it, and a measurement whose
// results name a good signal.
struct MeasureBench : TimingBench {
    MeasureBench() : TimingBench(vex::kCommIic, 9) {
        const auto lock = board.Lock();
        board.scaler.Set(0x52, 0x1A);
        auto& m = timing->MeasureResult();
        // Result bytes are indexed from kFirstResult, so these lines set the results for registers
        // 0x52, 0x53 and 0x58.
        m[0x52 - board::ScalerTiming::kFirstResult] = 0x03;
        m[0x53 - board::ScalerTiming::kFirstResult] = 0x1F;
        m[0x58 - board::ScalerTiming::kFirstResult] = 0x07;
        timing->HorizontalHigh() = {0x12, 0x34};
        // Marked after the seed, so WritesOf52 leaves out the setup write of 0x1A.
        mark = board.scaler.Writes().size();
    }
    std::vector<uint8_t> WritesOf52() {
        std::vector<uint8_t> values;
        for (size_t i = mark; i < board.scaler.Writes().size(); ++i) {
            if (board.scaler.Writes()[i].first == 0x52) values.push_back(board.scaler.Writes()[i].second);
        }
        return values;
    }
    size_t mark = 0;
};

// How a measurement ends: its outcome and what it wrote to 0x52 (the saved
// value goes back only after a good measurement).
TEST(Measure, EachEndingLeaves52AsItsOutcomeSays) {
    using Outcome = vex::TimingMeasurement::Outcome;
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    struct Case {
        const char* name;
        std::function<void(MeasureBench&)> setUp;
        std::optional<LinkFailure> failure;
        Outcome outcome;
        std::vector<uint8_t> written;
    };
    // A good run writes 0x00, 0x20 and 0x43 to 0x52 and then the saved 0x1A, and every other
    // ending leaves out the 0x1A. A failed first read writes nothing, a slave gone at the first
    // write stops at 0x00, and a lost high-period read stops after 0x43.
    const std::vector<Case> cases = {
        {"good", {}, std::nullopt, Outcome::Measured, {0x00, 0x20, 0x43, 0x1A}},
        {"never ends", [](MeasureBench& f) { f.timing->SetMeasurePolls(board::ScalerTiming::kNeverFinishes); },
         std::nullopt, Outcome::NeverEnded, {0x00, 0x20}},
        {"flagged", [](MeasureBench& f) { f.timing->InjectErrors(0x10, 0); }, std::nullopt, Outcome::Failed,
         {0x00, 0x20, 0x53}},
        {"cut", {}, LinkFailure::Cut(board::SimBoard::Link::PrinterPort), Outcome::ReadFailed, {}},
        {"gone at the start", {}, LinkFailure::At(MidRunFault::DebugSlaveGone, 0x52, 1), Outcome::WriteFailed, {0x00}},
        {"high periods lost", {}, LinkFailure::At(MidRunFault::DebugSlaveGone, 0x58, 1), Outcome::HighPeriodsFailed,
         {0x00, 0x20, 0x43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureBench f;
        if (c.setUp) {
            const auto lock = f.board.Lock();
            // setUp runs under the board lock because it changes the ScalerTiming directly.
            c.setUp(f);
        }
        // The fault is held for the whole iteration; without a failure the pointer is null and
        // nothing is injected.
        const auto fault = c.failure ? c.failure->Start(f.board) : nullptr;
        const vex::TimingMeasurement measured = vex::MeasureTiming(f.link, f.clock, true);
        EXPECT_EQ(measured.outcome, c.outcome);
        EXPECT_EQ(f.WritesOf52(), c.written);
        // Only a measured outcome carries the restored flag, saved value, registers and high
        // periods to check.
        if (c.outcome != Outcome::Measured) continue;
        EXPECT_TRUE(measured.restored);
        EXPECT_EQ(measured.savedControl, 0x1A);
        EXPECT_EQ(measured.registers[0x53], 0x1F);
        EXPECT_EQ(measured.highPeriods.horizontal, (std::array<uint8_t, 2>{0x12, 0x34})) << "read behind 0x58";
    }
}

TEST(Measure, TheSourceAndTheInputAreReadModifyWritesThatStopAtAFailedAccess) {
    MeasureBench f;
    {
        const auto lock = f.board.Lock();
        f.board.scaler.Set(0x47, 0x10);
        f.board.scaler.Set(0x49, 0x05);
    }
    // Each change reads the register, alters it and writes it back, returning the new value: 0x47
    // goes from 0x10 to 0x11, and 0x49, given input 2, goes from 0x05 to 0x06.
    const vex::RegisterChange source = vex::ToggleMeasureSource(f.link);
    EXPECT_EQ(source.failure, vex::RegisterChange::Failure::None);
    EXPECT_EQ(source.value, 0x11);
    const vex::RegisterChange input = vex::SelectMeasureInput(f.link, 2);
    EXPECT_EQ(input.failure, vex::RegisterChange::Failure::None);
    EXPECT_EQ(input.value, 0x06);
    EXPECT_EQ(f.board.scaler.Get(0x49), 0x06);

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    const size_t writes = f.board.scaler.Writes().size();
    EXPECT_EQ(vex::ToggleMeasureSource(f.link).failure, vex::RegisterChange::Failure::Read);
    EXPECT_EQ(vex::SelectMeasureInput(f.link, 0).failure, vex::RegisterChange::Failure::Read);
    EXPECT_EQ(f.board.scaler.Writes().size(), writes) << "an unread value is not written";
}

// A transfer the link reports as failed gives no bytes (a silent slave's
// bytes are no register's); the high periods' select bit is still put back.
TEST(TimingRegisters, AReadTheLinkReportsFailedGivesNothing) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        TimingBench f(link);
        if (link == vex::kCommIic) {
            f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
        } else {
            // Over the bridge the failure is a disconnected USB link rather than an absent debug
            // slave.
            f.board.SetLinkConnected(board::SimBoard::Link::Usb, false);
        }
        EXPECT_FALSE(vex::ReadDisplayPort(f.link)) << link;
        EXPECT_FALSE(vex::ReadClockRegisters(f.link, 9)) << link;
        f.ClearLogs();
        // Logs are cleared first, so the transaction count below covers only the high-period read.
        EXPECT_FALSE(vex::ReadHighPeriods(f.link, 0x02)) << link;
        // Two commands each: the select bit's write, nothing read after it,
        // then 0x58's write-back.
        if (link == vex::kCommIic) {
            // Only printer-port transactions are counted; the bridge case checks just the empty
            // result.
            EXPECT_EQ(f.Transactions().size(), 4u);
        }
    }
}

}  // namespace
