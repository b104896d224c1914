/*
 * Checks the simulated 24C EEPROM at bus transaction level. It covers page writes that wrap inside
 * their page, reads that run on and wrap at the end, and storage only at STOP. It also covers the
 * write cycle during which the address goes unanswered, write protection, and a 128-byte part with
 * 16-byte pages. The fixture attaches the part at 0xA0 and builds each write and each random read
 * from the bus primitives.
 */
#include <gtest/gtest.h>

#include "board/Eeprom24c.h"
#include "board/I2cBus.h"

namespace {

// Transaction-level access, as the USB bridge and the MCU use the bus.
class EepromTest : public ::testing::Test {
protected:
    EepromTest() { bus.Attach(0xA0, &eeprom); }
    void Write(uint8_t address, std::vector<uint8_t> bytes) {
        bus.Start();
        bus.Address(0xA0);
        bus.WriteByte(address);
        for (uint8_t b : bytes) bus.WriteByte(b);
        bus.Stop();
    }
    std::vector<uint8_t> Read(uint8_t address, int n) {
        bus.Start();
        bus.Address(0xA0);
        bus.WriteByte(address);
        bus.Start();
        bus.Address(0xA1);
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(bus.ReadByte());
            // Every byte but the last is acknowledged, so the log ends with a refused read before
            // STOP, as r34- shows.
            bus.MasterAck(i + 1 < n);
        }
        bus.Stop();
        return out;
    }
    board::I2cBus bus;
    board::Eeprom24c eeprom;
};

TEST_F(EepromTest, PageWriteWrapsInsideItsPage) {
    // Four bytes from 0x06 wrap at the page's edge: 3 and 4 land at 0x00 and 0x01, and 0x08 keeps
    // the erased 0xFF.
    Write(0x06, {1, 2, 3, 4});
    EXPECT_EQ(eeprom.Data()[0x06], 1);
    EXPECT_EQ(eeprom.Data()[0x07], 2);
    EXPECT_EQ(eeprom.Data()[0x00], 3);
    EXPECT_EQ(eeprom.Data()[0x01], 4);
    EXPECT_EQ(eeprom.Data()[0x08], 0xFF);
}

TEST_F(EepromTest, ReadAutoIncrementsAndWrapsAtTheEnd) {
    eeprom.Data()[0xFF] = 0x12;
    eeprom.Data()[0x00] = 0x34;
    // Two bytes from 0xFF give 0xFF's byte and then 0x00's, wrapping over the end.
    EXPECT_EQ(Read(0xFF, 2), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(bus.LogText(), "S @A0+ FF+ Sr @A1+ r12+ r34- P");
}

TEST_F(EepromTest, APageIsStoredAtStopAndDroppedByARepeatedStart) {
    bus.Start();
    bus.Address(0xA0);
    bus.WriteByte(0x10);
    bus.WriteByte(0xAB);
    EXPECT_EQ(eeprom.Data()[0x10], 0xFF) << "nothing stored before STOP";
    // Read opens with its own START while the write is still open, so it acts as a repeated START
    // and the unstored byte is dropped.
    EXPECT_EQ(Read(0x10, 1), std::vector<uint8_t>{0xFF}) << "the repeated START dropped the page";
    EXPECT_EQ(eeprom.WritesStored(), 0);

    Write(0x10, {0xAB});
    EXPECT_EQ(eeprom.Data()[0x10], 0xAB);
    EXPECT_EQ(eeprom.WritesStored(), 1);
}

TEST_F(EepromTest, AfterAStoredWriteTheAddressGoesUnansweredForTheWriteCycle) {
    struct Case {
        int attempts;
        int ignored;  // of 6 addressing attempts after the write
    };
    // Each case gives the write-cycle attempts and how many of six addressings after the write go
    // unanswered; kBusyForever refuses all six.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{board::Eeprom24c::kBusyForever, 6}}) {
        eeprom.SetWriteCycleAttempts(c.attempts);
        Write(0x00, {0x01});
        int ignored = 0;
        for (int i = 0; i < 6; ++i) {
            bus.Start();
            if (!bus.Address(0xA0)) ++ignored;
            bus.Stop();
        }
        EXPECT_EQ(ignored, c.ignored) << "write cycle " << c.attempts;
        EXPECT_EQ(eeprom.Busy(), c.attempts == board::Eeprom24c::kBusyForever);
        eeprom.SetWriteCycleAttempts(0);
        // If the part is still busy once the attempts go back to zero, a fresh part replaces it so
        // the next case starts idle.
        if (eeprom.Busy()) eeprom = board::Eeprom24c();
    }
}

TEST_F(EepromTest, AnAddressOnlyWriteStoresNothingAndStartsNoWriteCycle) {
    eeprom.SetWriteCycleAttempts(3);
    // With no data byte after the address, nothing is stored and no write cycle begins, so the
    // read is answered and returns the erased 0xFF.
    Write(0x20, {});
    EXPECT_EQ(Read(0x20, 1), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(eeprom.WritesStored(), 0);
}

TEST_F(EepromTest, WriteProtectedItAcknowledgesAndKeepsItsContent) {
    eeprom.SetWriteProtect(true);
    eeprom.SetWriteCycleAttempts(3);
    bus.ClearLog();
    Write(0x30, {1, 2});
    EXPECT_EQ(bus.LogText(), "S @A0+ 30+ 01+ 02+ P");
    // Every byte is acknowledged, yet the content stays 0xFF, and the read answered right after
    // shows no write cycle started.
    EXPECT_EQ(Read(0x30, 2), (std::vector<uint8_t>{0xFF, 0xFF})) << "and it answers at once: no write cycle";
}

TEST(Eeprom24c, A128BytePartWrapsItsAddressesAndSixteenBytePagesRollOver) {
    board::I2cBus bus;
    board::Eeprom24c small(128, 16);
    bus.Attach(0xA0, &small);
    // On a 128-byte part 0x8E wraps to 0x0E. The four bytes then roll over the 16-byte page from
    // 0x0E back to 0x00, leaving 0x10 erased.
    std::vector<uint8_t> page{0xA0, 0x8E};  // 0x8E is 0x0E of a 128-byte part
    for (int i = 0; i < 4; ++i) page.push_back(static_cast<uint8_t>(i + 1));
    bus.Start();
    bus.Address(page[0]);
    for (size_t i = 1; i < page.size(); ++i) bus.WriteByte(page[i]);
    bus.Stop();
    ASSERT_EQ(small.Data().size(), 128u);
    EXPECT_EQ(small.Data()[0x0E], 1);
    EXPECT_EQ(small.Data()[0x0F], 2);
    EXPECT_EQ(small.Data()[0x00], 3);
    EXPECT_EQ(small.Data()[0x01], 4);
    EXPECT_EQ(small.Data()[0x10], 0xFF);
}

}  // namespace
