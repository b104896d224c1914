// The devices the probe's windows talk to at 0xA0 and 0x74, and the
// EEPROM's timed write cycle and fault hooks, at the level of bus events.

#include <gtest/gtest.h>

#include <vector>

#include "board/Eeprom24c.h"
#include "board/EdidMcuMemory.h"
#include "board/I2cBus.h"
#include "board/Ksx7310DebugModel.h"
#include "board/PlqDebugPort.h"
#include "platform/Clock.h"

namespace {

// The write is acknowledged only if the address and every byte were. WriteByte comes before the &&
// so every byte is still sent after a refusal.
struct Bus {
    bool Write(uint8_t address, const std::vector<uint8_t>& bytes) {
        bus.Start();
        bool ack = bus.Address(address);
        for (uint8_t b : bytes) ack = bus.WriteByte(b) && ack;
        bus.Stop();
        return ack;
    }
    // The read bit is set on the address, and the master acknowledges each byte but the last,
    // which ends the read.
    std::vector<uint8_t> Read(uint8_t address, int n) {
        bus.Start();
        bus.Address(address | 1);
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(bus.ReadByte());
            bus.MasterAck(i + 1 < n);
        }
        bus.Stop();
        return out;
    }
    board::I2cBus bus;
};

// The write cycle runs 5000 µs: at 4999 µs the EEPROM still refuses its address, and one more
// microsecond ends the cycle.
TEST(Eeprom24cTimedCycleTest, NacksItsAddressUntilTheCycleHasRun) {
    Bus b;
    board::Eeprom24c eeprom;
    platform::ManualClock clock;
    b.bus.Attach(0xA0, &eeprom);
    eeprom.SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
    EXPECT_TRUE(b.Write(0xA0, {0x00, 0x11}));
    EXPECT_TRUE(eeprom.Busy());
    clock.AdvanceMicroseconds(4999);
    EXPECT_FALSE(b.Write(0xA0, {0x01, 0x22}));
    clock.AdvanceMicroseconds(1);
    EXPECT_FALSE(eeprom.Busy());
    EXPECT_TRUE(b.Write(0xA0, {0x01, 0x22}));
    EXPECT_EQ(eeprom.Data()[0], 0x11);
    EXPECT_EQ(eeprom.Data()[1], 0x22);

    // Off: back to back writes are taken.
    eeprom.SetTimedWriteCycle(nullptr, 0);
    EXPECT_TRUE(b.Write(0xA0, {0x02, 0x33}));
    EXPECT_TRUE(b.Write(0xA0, {0x03, 0x44}));
}

TEST(Eeprom24cTimedCycleTest, FaultHooksNackTheWordAddressOrOneDataByte) {
    Bus b;
    board::Eeprom24c eeprom;
    b.bus.Attach(0xA0, &eeprom);
    // Only the data byte meant for offset 5 is refused and not stored, so that offset stays 0xFF.
    eeprom.SetNackDataAt(5);
    EXPECT_TRUE(b.Write(0xA0, {0x04, 0x01}));
    EXPECT_FALSE(b.Write(0xA0, {0x05, 0x02}));
    EXPECT_EQ(eeprom.Data()[5], 0xFF);
    eeprom.SetNackDataAt(std::nullopt);
    eeprom.SetNackWordAddress(0x00);
    b.bus.ClearLog();
    EXPECT_FALSE(b.Write(0xA0, {0x00}));
    EXPECT_EQ(b.bus.LogText(), "S @A0+ 00- P");
    EXPECT_TRUE(b.Write(0xA0, {0x01}));
}

// A word address and 128 bytes go in one transaction. A read from 0x7E runs on past 0x7F into
// 0x80, giving 0x7E, 0x7F, 0xAA.
TEST(EdidMcuMemoryTest, TakesABlockInOneWriteAndReadsFromTheWordAddress) {
    Bus b;
    board::EdidMcuMemory memory;
    b.bus.Attach(0xA0, &memory);
    std::vector<uint8_t> block{0x00};
    for (int i = 0; i < 128; ++i) block.push_back(static_cast<uint8_t>(i));
    EXPECT_TRUE(b.Write(0xA0, block));
    EXPECT_TRUE(b.Write(0xA0, {0x80, 0xAA}));  // no write cycle
    EXPECT_TRUE(b.Write(0xA0, {0x7E}));
    EXPECT_EQ(b.Read(0xA0, 3), (std::vector<uint8_t>{0x7E, 0x7F, 0xAA}));
}

TEST(Ksx7310DebugModelTest, IgnoresFramesItDoesNotKnow) {
    Bus b;
    board::Ksx7310DebugModel mcu;
    b.bus.Attach(0xA0, &mcu);
    mcu.SetRegister(0x33, 0xFF, 0x44);
    EXPECT_TRUE(b.Write(0xA0, {0x00, 0x34, 0x01, 0x00, 0x55}));  // no item 0x34
    EXPECT_TRUE(b.Write(0xA0, {0x00, 0x33, 0x00, 0xFF}));
    EXPECT_TRUE(b.Write(0xA0, {0x0A}));
    // The read still gives the 0x44 set at 0x33/0xFF before the unknown frame.
    EXPECT_EQ(b.Read(0xA0, 1), std::vector<uint8_t>{0x44});
    EXPECT_TRUE(b.Write(0xA0, {0x00}));
    EXPECT_EQ(b.Read(0xA0, 1), std::vector<uint8_t>{0xFF});
}

// 0x88 enters debug mode. After that, the single-byte transactions 0x6E, 0x80 and 0x88 give
// register group, sub-address and data in turn. A two-byte write is refused, and a two-byte read
// from 0x7F moves on to 0x80.
TEST(PlqDebugPortTest, StopAndRunCountOnlyWhenIdle) {
    Bus b;
    board::PlqDebugPort mcu;
    b.bus.Attach(0x74, &mcu);
    EXPECT_TRUE(b.Write(0x74, {0x88}));
    EXPECT_TRUE(mcu.InDebugMode());
    EXPECT_TRUE(b.Write(0x74, {0x6E}));
    EXPECT_TRUE(b.Write(0x74, {0x80}));  // a sub-address here
    EXPECT_TRUE(mcu.InDebugMode());
    EXPECT_TRUE(b.Write(0x74, {0x88}));  // the data byte
    EXPECT_EQ(mcu.Register(0x6E, 0x80), 0x88);
    EXPECT_TRUE(mcu.Idle());
    EXPECT_FALSE(b.Write(0x74, {0x6E, 0x01}));  // one byte per transaction
    mcu.SetRegister(0x6E, 0x7F, 0x12);
    EXPECT_TRUE(b.Write(0x74, {0x7F}));
    EXPECT_EQ(b.Read(0x74, 2), (std::vector<uint8_t>{0x12, 0x88}));  // 0x7F, then 0x80
    EXPECT_TRUE(mcu.Idle());
}

}  // namespace
