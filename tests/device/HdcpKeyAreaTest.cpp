// The HDCP key area's writes without the HDCP page: one block's traffic on
// each path (Direct Connect and Through MCU, over the printer port and the
// bridge), the speed's wait and the polling after each block.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/HdcpKeyArea.h"
#include "device/HdcpKeyData.h"
#include "link/LinkKind.h"
#include "tests/bench/HdcpTestSupport.h"
#include "tests/device/DeviceBench.h"

namespace {

using testing_support::DeviceBench;
using testing_support::MadeUpKey;

struct AreaBench : DeviceBench {
    vex::HdcpKeyArea Area(int commType, int speed = 0) {
        vex::SetCommType(link, commType);
        ClearLogs();
        return vex::HdcpKeyArea(link, clock, {0xAC, speed}, [this](int p) { progress.push_back(p); });
    }
    std::vector<int> progress;
};

std::string Hex(uint8_t b) { return vex::HexByte(b); }

TEST(HdcpKeyAreaTest, DirectConnectOverIicWritesTenByteBlocks) {
    AreaBench f;
    const MadeUpKey key(1);
    vex::HdcpKeyData data;
    data.HdcpKeyBytes = key.bytes;
    f.Area(vex::kCommIic).HdcpWriteEeprom(data);
    std::string block1 = "S @A0+ 08+";
    for (int i = 8; i < 16; ++i) block1.append(" ").append(Hex(key.bytes[static_cast<size_t>(i)])).append("+");
    block1 += " P";
    const auto all = f.Transactions();
    EXPECT_NE(std::find(all.begin(), all.end(), block1), all.end());
    // 41 key blocks (block 41 is not written) and 5 value blocks, each
    // followed by its part's address until it answers: its write cycle.
    ASSERT_EQ(all.size(), 2u * 46u);
    for (size_t i = 0; i < all.size(); i += 2) EXPECT_EQ(all[i + 1], all[i].substr(0, 6) + " P") << all[i];
    EXPECT_EQ(f.progress.front(), 0);
    EXPECT_EQ(f.progress.back(), 50);
}

TEST(HdcpKeyAreaTest, DirectConnectOverUsbSendsRawWritesWithFlag81) {
    AreaBench f;
    const MadeUpKey key(1);
    vex::HdcpKeyData data;
    data.HdcpKeyBytes = key.bytes;
    f.Area(vex::kCommUsb).HdcpWriteEeprom(data);
    // Each block, then its read-back (the bridge reports no acknowledge to
    // poll): a part that stores at once is read once.
    const auto blocks = f.board.usbBridge.OutBlocks();
    ASSERT_EQ(blocks.size(), 2u * 46u);
    std::vector<uint8_t> expected = {0xA0, 0x08, 0x00, 0x08, 0x81, 0x11};
    expected.insert(expected.end(), key.bytes.begin() + 8, key.bytes.begin() + 16);
    EXPECT_EQ(blocks[2].bytes, expected);
    EXPECT_EQ(std::vector<uint8_t>(blocks[3].bytes.begin(), blocks[3].bytes.begin() + 6),
              (std::vector<uint8_t>{0xA0, 0x08, 0x10, 0x81, 0x10, 0x09}));
}

TEST(HdcpKeyAreaTest, ThroughMcuOverIicWritesEachByteByDeviceAccess) {
    AreaBench f;
    const MadeUpKey key(1);
    vex::HdcpKeyData data;
    data.HdcpKeyBytes = key.bytes;
    f.Area(vex::kCommIic).HdcpWriteViaMcu(data);
    const auto all = f.Transactions();
    ASSERT_EQ(all.size(), 1u + 3u * 376u);
    EXPECT_EQ(all[0], "S @6A+ 80+ 01+ P");
    // Key byte 9 (block 1, offset 9) to the key EEPROM, byte 256 (block 32)
    // to the one at the key address + 2.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1 + 27, all.begin() + 1 + 30),
              (std::vector<std::string>{"S @6A+ 02+ AC+ P", "S @6A+ 06+ " + Hex(key.bytes[9]) + "+ P", "S @6A+ 04+ 09+ P"}));
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1 + 768, all.begin() + 1 + 771),
              (std::vector<std::string>{"S @6A+ 02+ AE+ P", "S @6A+ 06+ " + Hex(key.bytes[256]) + "+ P", "S @6A+ 04+ 00+ P"}));
}

TEST(HdcpKeyAreaTest, ThroughMcuOverUsbSendsTheDeviceOnlyBeforeTheFirstBlocks) {
    AreaBench f;
    const MadeUpKey key(1);
    vex::HdcpKeyData data;
    data.HdcpKeyBytes = key.bytes;
    f.Area(vex::kCommUsb).HdcpWriteViaMcu(data);
    std::vector<uint8_t> subs;
    for (const auto& block : f.board.usbBridge.OutBlocks()) {
        ASSERT_EQ(block.bytes[5], 0x11);
        EXPECT_EQ(block.bytes[4], 0x80);
        subs.push_back(block.bytes[1]);
    }
    std::vector<uint8_t> expected = {0x80};  // the halt
    auto block = [&](bool device) {
        for (int i = 0; i < 8; ++i) {
            if (device) expected.push_back(0x02);
            expected.push_back(0x03);
            expected.push_back(0x04);
        }
    };
    for (int b = 0; b < 42; ++b) block(b == 0 || b == 32);
    for (int v = 0; v < 5; ++v) block(v == 0);
    EXPECT_EQ(subs, expected);
}

// A part that never finishes storing a block: the write stops there, after
// the bounded polling, and says why.
TEST(HdcpKeyAreaTest, ABlockThePartNeverFinishesEndsTheWriteThere) {
    AreaBench f;
    f.board.edidEeprom.SetSilentAfterWrites(3);
    vex::HdcpKeyData data;
    vex::HdcpKeyArea area = f.Area(vex::kCommIic);
    EXPECT_FALSE(area.HdcpWriteEeprom(data));
    EXPECT_EQ(area.Failure(), "writing key block 2 failed: the EEPROM did not finish storing it");
    const auto all = f.Transactions();
    ASSERT_EQ(all.size(), 2u + 3u + 50u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "S @A0- P"), 50);
    EXPECT_EQ(all.back(), "S @A0- P") << "nothing after it";
}

// The speed's wait: P x 1000 turns of P x 500 after each written block.
TEST(HdcpKeyAreaTest, EepromWaitFollowsTheSpeedPosition) {
    AreaBench f;
    vex::HdcpKeyData data;
    const uint64_t before = f.pacer.TurnsAsked();
    f.Area(vex::kCommUsb, 3).HdcpWriteEeprom(data);
    EXPECT_EQ(f.pacer.TurnsAsked() - before, 46u * 3000u * 1500u);
}

}  // namespace
