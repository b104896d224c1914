// The IIC Device tab's, the EDID window's and the OSD page's bus sequences
// without their windows: devices behind the MCU and on the PC's bus, the
// control slave's direct modes, the EDID EEPROM written and read back, and
// the OSD ports, each in the form its link takes.

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "device/EdidEeprom.h"
#include "device/IicDevice.h"
#include "device/OsdWrites.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::DeviceBench;
using Frame = board::McuSerialPeer::Frame;
using Bytes = std::vector<uint8_t>;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

vex::DeviceImage Counting(uint8_t first) {
    vex::DeviceImage image{};
    std::iota(image.begin(), image.end(), first);
    return image;
}

// The bridge's I2C write requests: sub-address, flag and data of each.
struct WriteRequest {
    uint8_t slave, sub, flag;
    Bytes data;
    bool operator==(const WriteRequest&) const = default;
};
std::vector<WriteRequest> WriteRequests(const DeviceBench& f) {
    std::vector<WriteRequest> writes;
    for (const auto& block : f.Requests()) {
        if (block[5] != 0x11) continue;
        writes.push_back({block[0], block[1], block[4], Bytes(block.begin() + 6, block.end())});
    }
    return writes;
}

TEST(IicDevice, ThroughTheMcuTheBridgeSelectsTheDeviceOnceThePortWithEveryByteThenReadsBack) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        DeviceBench f(link);
        f.link.ParseDeviceAddress("A0");
        f.link.ParseDeviceEnd("02");
        vex::DeviceImage held{};
        const vex::DeviceWrite written = vex::WriteDeviceThroughMcu(f.link, f.clock, Counting(0x10), held);
        EXPECT_EQ(written.failure, std::nullopt);
        EXPECT_TRUE(written.readBack);
        EXPECT_EQ(Bytes(held.begin(), held.begin() + 4), (Bytes{0x10, 0x11, 0x12, 0x00})) << "the range read back";
        // First the last byte of the range is fetched (the MCU's previous
        // fetch), with its device named.
        if (link == vex::kCommUsb) {
            const std::vector<WriteRequest> writes = WriteRequests(f);
            ASSERT_GT(writes.size(), 8u) << "the read-back's requests follow";
            EXPECT_EQ(writes.front(), (WriteRequest{0x6A, 0x01, 0x80, {0xA0}}));
            EXPECT_EQ(std::vector<WriteRequest>(writes.begin() + 1, writes.begin() + 8),
                      (std::vector<WriteRequest>{{0x6A, 0x02, 0x80, {0xA0}},
                                                 {0x6A, 0x03, 0x80, {0x10}},
                                                 {0x6A, 0x04, 0x80, {0x00}},
                                                 {0x6A, 0x03, 0x80, {0x11}},
                                                 {0x6A, 0x04, 0x80, {0x01}},
                                                 {0x6A, 0x03, 0x80, {0x12}},
                                                 {0x6A, 0x04, 0x80, {0x02}}}));
        } else {
            const std::vector<std::string> all = f.Transactions();
            ASSERT_GT(all.size(), 12u) << "the read-back's transfers follow";
            EXPECT_EQ(all[1], "S @6A+ 44+ 02+ P");
            for (int i = 3; i < 12; i += 3) EXPECT_EQ(all[static_cast<size_t>(i)], "S @6A+ 02+ A0+ P") << i;
        }
    }
}

TEST(IicDevice, OverFramesTheReadComesInWholeRowsAndAByteIsAWriteFrame) {
    DeviceBench f(vex::kCommRs232);
    f.link.ParseDeviceAddress("A0");
    f.link.ParseDeviceEnd("11");
    for (int i = 0; i < 32; ++i) f.board.deviceEeprom.Data()[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    vex::DeviceImage image{};
    std::vector<int> rows;
    EXPECT_TRUE(vex::ReadDeviceThroughMcu(f.link, image, [&](int row) { rows.push_back(row); }));
    EXPECT_EQ(rows, (std::vector<int>{0, 1})) << "rows 0 and 1 cover offsets 0 to 0x11";
    EXPECT_EQ(image[0x1F], 0x5F) << "the whole second row";

    // The byte's read frame (the MCU's previous fetch), its write frame,
    // then its read frame again: the reply is what the device holds.
    EXPECT_EQ(vex::WriteDeviceByte(f.link, f.clock, false, 0x94, 0x05, 0x99).held, 0x99);
    const std::vector<Frame> frames = f.board.serialPeer.ReceivedFrames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[2], (Frame{0x5C, 0xA0, 0x05, 0x01, 0x00}));
    EXPECT_EQ(frames[3], (Frame{0x5D, 0xA0, 0x05, 0x99, 0x00}));
    EXPECT_EQ(frames[4], (Frame{0x5C, 0xA0, 0x05, 0x01, 0x00}));
    EXPECT_TRUE(f.Transactions().empty());
}

TEST(IicDevice, ADirectWriteOverThePortGoesInPagesWaitedOutAndReadBack) {
    DeviceBench f(vex::kCommIic);
    // The MCU's direct mode puts its page-write EEPROM on the PC's bus.
    vex::SetDirectMode(f.link, 0x94, 1);
    ASSERT_EQ(f.board.controlSlave.DirectMode(), 1);
    const vex::DeviceImage image = Counting(0x20);
    vex::DeviceImage held{};
    EXPECT_EQ(vex::WriteDeviceDirect(f.link, f.clock, 0xA0, 0x0F, 0x94, image, held).failure, std::nullopt);
    EXPECT_EQ(Bytes(f.board.deviceEeprom.Data().begin(), f.board.deviceEeprom.Data().begin() + 16),
              Bytes(image.begin(), image.begin() + 16));

    // A part that takes no bytes is named by the offset, and held is what
    // it keeps.
    f.board.deviceEeprom.SetWriteProtect(true);
    const vex::DeviceWrite refused = vex::WriteDeviceDirect(f.link, f.clock, 0xA0, 0x0F, 0x94, Counting(0x70), held);
    EXPECT_EQ(refused.failure, "Write failed at offset 0x00: it reads back 0x20, not 0x70.");
    EXPECT_TRUE(refused.readBack);
    EXPECT_EQ(Bytes(held.begin(), held.begin() + 16), Bytes(image.begin(), image.begin() + 16));

    vex::ClearDirectMode(f.link, 0x94, 1);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 0);
}

TEST(IicDevice, ADirectByteWaitsOutTheEepromsWriteCycleButNotTheControlSlaves) {
    DeviceBench f(vex::kCommIic);
    vex::SetDirectMode(f.link, 0x94, 1);
    f.link.SetDeviceAddress(0xA0);
    f.board.pcBus.ClearLog();
    // The second byte would be refused inside the first one's write cycle.
    vex::WriteDeviceByte(f.link, f.clock, true, 0x94, 0x05, 0x5A);
    vex::WriteDeviceByte(f.link, f.clock, true, 0x94, 0x06, 0xA5);
    EXPECT_EQ(f.board.deviceEeprom.Data()[5], 0x5A);
    EXPECT_EQ(f.board.deviceEeprom.Data()[6], 0xA5);
    const std::vector<std::string> eeprom = f.board.pcBus.Transactions();
    EXPECT_GT(eeprom.size(), 2u) << "acknowledge polls between the writes";

    f.link.SetDeviceAddress(0x94);
    f.board.pcBus.ClearLog();
    vex::WriteDeviceByte(f.link, f.clock, true, 0x94, 0x20, 0x01);
    EXPECT_EQ(f.board.pcBus.Transactions().size(), 1u) << "the control slave is a register file";
}

std::string HexList(const Bytes& bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        // Appended piece by piece: GCC 12 takes "literal" + a temporary
        // string for an overflow (-Wstringop-overflow), a false alarm.
        if (!text.empty()) text += ' ';
        text += vex::HexByte(b);
    }
    return text;
}

// What the link put on the wire since the logs were cleared: the bus
// transactions of the printer port, the bridge's request blocks (a write
// whole, a read's six header bytes), the frames of the serial link (once
// `frames` of them came).
std::vector<std::string> Wire(DeviceBench& f, int link, size_t frames) {
    std::vector<std::string> wire;
    if (link == vex::kCommRs232) {
        EXPECT_TRUE(f.board.serialPeer.WaitForFrames(frames, std::chrono::seconds(2)));
        for (const Frame& frame : f.board.serialPeer.ReceivedFrames()) {
            wire.push_back(HexList(Bytes(frame.begin(), frame.end())));
        }
    } else if (link == vex::kCommUsb) {
        for (const Bytes& block : f.Requests()) {
            wire.push_back(HexList(block[5] == 0x11 ? block : Bytes(block.begin(), block.begin() + 6)));
        }
    } else {
        wire = f.Transactions();
    }
    return wire;
}

// A part that is ready at once costs each write one read-back, as it always
// has: nothing is read again and nobody waits.
class ReadBackPerLink : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, ReadBackPerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb),
                         testing_support::LinkName);

TEST_P(ReadBackPerLink, APartReadyAtOnceIsReadBackOnceWithoutAWait) {
    const int link = GetParam();
    struct Wires {
        std::vector<std::string> enterThroughMcu, enterDirect;
        std::string writeReadBack;  // how each read of Write's read-back begins
        long writeReadBacks;
    };
    // Through the MCU the byte written over is fetched first (the MCU's
    // previous fetch, FF), then written and read back.
    const std::vector<std::string> framesOfEnter = {"5C A0 13 01 00", "5D A0 13 5A 00", "5C A0 13 01 00"};
    const Wires port{{"S @6A+ 01+ A0+ P", "S @6A+ 44+ 13+ P", "S @6A+ 08+ Sr @6B+ rFF- P", "S @6A+ 02+ A0+ P",
                      "S @6A+ 06+ 5A+ P", "S @6A+ 04+ 13+ P", "S @6A+ 01+ A0+ P", "S @6A+ 44+ 13+ P",
                      "S @6A+ 08+ Sr @6B+ r5A- P"},
                     {"S @A0+ 13+ 5A+ P", "S @A0+ P", "S @A0+ 13+ Sr @A1+ r5A- P"},
                     "S @6A+ 44+",
                     4};
    const Wires wires = link == vex::kCommUsb
                            ? Wires{{"6A 01 00 01 80 11 A0", "6A 44 13 00 10 07", "6A 02 00 01 80 11 A0",
                                     "6A 03 00 01 80 11 5A", "6A 04 00 01 80 11 13", "6A 01 00 01 80 11 A0",
                                     "6A 44 13 00 10 07"},
                                    {"A0 13 00 01 80 11 5A", "A0 13 10 81 10 09"},
                                    "6A 44 00 FF 10 07",
                                    1}
                        : link == vex::kCommRs232 ? Wires{framesOfEnter, framesOfEnter, "5C A0 00 10 00", 1}
                                                  : port;
    DeviceBench f(link);
    f.board.deviceEeprom.SetWriteCycleAttempts(0);
    f.link.ParseDeviceAddress("A0");
    f.link.ParseDeviceEnd("02");
    // The direct mode puts the MCU's EEPROM on the PC's bus.
    vex::SetDirectMode(f.link, 0x94, 1);
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "Enter, direct" : "Enter, through the MCU");
        {
            const auto lock = f.board.Lock();
            f.board.deviceEeprom.Data()[0x13] = 0xFF;  // not the byte written
        }
        f.ClearLogs();
        const uint64_t slept = f.clock.SleptMs();
        EXPECT_EQ(vex::WriteDeviceByte(f.link, f.clock, direct, 0x94, 0x13, 0x5A).failure, std::nullopt);
        const std::vector<std::string>& enter = direct ? wires.enterDirect : wires.enterThroughMcu;
        EXPECT_EQ(Wire(f, link, enter.size()), enter);
        EXPECT_EQ(f.clock.SleptMs(), slept);
    }
    f.ClearLogs();
    vex::DeviceImage held{};
    const uint64_t slept = f.clock.SleptMs();
    EXPECT_EQ(vex::WriteDeviceThroughMcu(f.link, f.clock, Counting(0x10), held).failure, std::nullopt);
    const std::vector<std::string> wire = Wire(f, link, 1);
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(),
                            [&](const std::string& w) { return w.rfind(wires.writeReadBack, 0) == 0; }),
              wires.writeReadBacks)
        << "Write through the MCU";
    EXPECT_EQ(f.clock.SleptMs(), slept);
}

// Over the bridge a direct write goes in pieces that never cross an 8-byte
// boundary, each read back until it comes as written (the bridge reports
// no acknowledge to poll), then the range is read back.
TEST(IicDevice, ADirectWriteOverTheBridgeGoesInPiecesEachReadBack) {
    DeviceBench f(vex::kCommUsb);
    f.board.deviceEeprom.SetWriteCycleAttempts(0);
    vex::SetDirectMode(f.link, 0x94, 1);
    f.ClearLogs();
    const vex::DeviceImage image = Counting(0x20);
    vex::DeviceImage held{};
    EXPECT_EQ(vex::WriteDeviceDirect(f.link, f.clock, 0xA0, 0x11, 0x94, image, held).failure, std::nullopt);
    EXPECT_EQ(Wire(f, vex::kCommUsb, 0),
              (std::vector<std::string>{"A0 00 00 08 81 11 20 21 22 23 24 25 26 27", "A0 00 10 81 10 09",
                                        "A0 08 00 08 81 11 28 29 2A 2B 2C 2D 2E 2F", "A0 08 10 81 10 09",
                                        "A0 10 00 02 81 11 30 31", "A0 10 10 81 10 09",
                                        "A0 00 10 81 10 09", "A0 10 10 81 10 09"}));
    EXPECT_EQ(Bytes(held.begin(), held.begin() + 0x12), Bytes(image.begin(), image.begin() + 0x12));
}

TEST(IicDevice, DirectModesOverTheBridgeAreBusWritesWithTheBusFlag) {
    DeviceBench f(vex::kCommUsb);
    vex::SetDirectMode(f.link, 0x94, 2);
    EXPECT_EQ(f.board.controlSlave.DirectMode(), 2);
    vex::ClearDirectMode(f.link, 0x94, 2);
    EXPECT_EQ(WriteRequests(f), (std::vector<WriteRequest>{{0x94, 0x6F, 0x81, {0x80}}, {0x94, 0xEE, 0x81, {0x02}}}));
    EXPECT_EQ(f.board.controlSlave.Resets(), 1);
}

TEST(EdidEeprom, WrittenInPagesAndReadBackOnBothPlainLinks) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        DeviceBench f(link);
        Bytes image(128);
        std::iota(image.begin(), image.end(), uint8_t{0x01});
        EXPECT_EQ(vex::WriteAndVerifyEdid(f.link, f.clock, 0xA0, image, 8), vex::EdidWrite::Written) << link;
        Bytes read(128);
        EXPECT_TRUE(vex::ReadEdid(f.link, 0xA0, read));
        EXPECT_EQ(read, image);
        if (link == vex::kCommUsb) {
            const auto writes = WriteRequests(f);
            ASSERT_EQ(writes.size(), 16u);
            EXPECT_EQ(writes[1], (WriteRequest{0xA0, 0x08, 0x01, Bytes(image.begin() + 8, image.begin() + 16)}));
        }
    }
}

TEST(EdidEeprom, NoPartOnTheOtherLinksAndAByteFrameOverRs232) {
    DeviceBench f(vex::kCommDdcci);
    Bytes read(128, 0xEE);
    EXPECT_FALSE(vex::ReadEdid(f.link, 0xA0, read));
    EXPECT_EQ(vex::WriteAndVerifyEdid(f.link, f.clock, 0xA0, read, 8), vex::EdidWrite::ReadBackDiffers);
    EXPECT_TRUE(f.Transactions().empty());

    DeviceBench g(vex::kCommRs232);
    vex::WriteEdidByte(g.link, g.clock, 0xA0, 0x10, 0x55);
    ASSERT_TRUE(g.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
    EXPECT_EQ(g.board.serialPeer.ReceivedFrames(), (std::vector<Frame>{{0x5D, 0xA0, 0x10, 0x55, 0x00}}));
}

TEST(OsdWrites, EachWriteIsThreePortWritesAfterTwoHalts) {
    for (const int link : {vex::kCommIic, vex::kCommRs232}) {
        DeviceBench f(link);
        const size_t mark = f.board.scaler.Writes().size();
        vex::WriteOsd(f.link, {{0x01, 0x04, 0x38}, {0x41, 0x04, 0x35}}, true);
        const RegisterWrites expected = {{0x90, 0x01}, {0x91, 0x04}, {0x92, 0x38},
                                                                   {0x90, 0x41}, {0x91, 0x04}, {0x92, 0x35}};
        if (link == vex::kCommRs232) {
            ASSERT_TRUE(f.board.serialPeer.WaitForFrames(8, std::chrono::seconds(2)));
            const auto frames = f.board.serialPeer.ReceivedFrames();
            EXPECT_EQ(frames[0], frames[1]) << "two halt frames";
            EXPECT_EQ(frames[2], (Frame{0x5D, 0x74, 0x90, 0x01, 0x00}));
            EXPECT_TRUE(f.Transactions().empty());
        } else {
            EXPECT_EQ(f.Transactions()[0], "S @6A+ 80+ 01+ P");
            EXPECT_EQ(f.Transactions()[1], "S @6A+ 80+ 01+ P");
        }
        const auto& all = f.board.scaler.Writes();
        const RegisterWrites written(all.begin() + static_cast<long>(mark), all.end());
        EXPECT_EQ(written, expected) << link;
    }
}

}  // namespace
