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
            bus.MasterAck(i + 1 < n);
        }
        bus.Stop();
        return out;
    }
    board::I2cBus bus;
    board::Eeprom24c eeprom;
};

TEST_F(EepromTest, PageWriteWrapsInsideItsPage) {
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
    EXPECT_EQ(Read(0xFF, 2), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(bus.LogText(), "S @A0+ FF+ Sr @A1+ r12+ r34- P");
}

}  // namespace
