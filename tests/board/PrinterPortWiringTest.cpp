#include <gtest/gtest.h>

#include "board/Eeprom24c.h"
#include "board/I2cBus.h"
#include "board/PrinterPortWiring.h"

namespace {

constexpr uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;

// Drives the pins by hand, one port write per edge, to check the decoder.
class PinDriver {
public:
    explicit PinDriver(board::PrinterPortWiring& w) : w_(w) {}
    void Sda(bool high) { w_.WritePort(kData, high ? 0x0F : 0x8F); }
    void Scl(bool high) { w_.WritePort(kControl, high ? 0x08 : 0x00); }
    void Start() { Sda(false); Scl(false); }
    void Bit(bool one) { Scl(false); Sda(one); Scl(true); }
    // Sends a byte, clocks the acknowledge and returns it.
    bool Byte(uint8_t b) {
        for (int i = 7; i >= 0; --i) Bit((b >> i) & 1);
        Scl(false);
        Sda(true);
        Scl(true);
        return w_.ReadPort(kStatus).value_or(0) & 0x80;
    }
    void Stop() { Scl(false); Sda(false); Scl(true); Sda(true); }

private:
    board::PrinterPortWiring& w_;
};

class WiringTest : public ::testing::Test {
protected:
    WiringTest() : wiring(bus), pins(wiring) { bus.Attach(0xA0, &eeprom); }
    board::I2cBus bus;
    board::Eeprom24c eeprom;
    board::PrinterPortWiring wiring;
    PinDriver pins;
};

TEST_F(WiringTest, DecodesAWriteAndDrivesTheAcknowledge) {
    EXPECT_EQ(wiring.ReadPort(kStatus), 0x00) << "idle bus reads SDA high";
    pins.Start();
    EXPECT_TRUE(pins.Byte(0xA0));
    EXPECT_TRUE(pins.Byte(0x07));
    EXPECT_TRUE(pins.Byte(0x3C));
    pins.Stop();
    EXPECT_EQ(bus.LogText(), "S @A0+ 07+ 3C+ P");
    EXPECT_EQ(eeprom.Data()[7], 0x3C);
    EXPECT_EQ(bus.ProtocolErrors(), 0);
}

TEST_F(WiringTest, AbsentDeviceLeavesTheAcknowledgeHigh) {
    bus.SetAbsent(0xA0, true);
    pins.Start();
    EXPECT_FALSE(pins.Byte(0xA0));
    pins.Stop();
    EXPECT_EQ(bus.LogText(), "S @A0- P");
}

TEST_F(WiringTest, SdaChangeWhileSclHighInsideAByteIsAProtocolError) {
    pins.Start();
    pins.Bit(true);
    pins.Bit(false);
    pins.Bit(true);
    pins.Sda(false);  // SCL is high, three bits into the byte
    EXPECT_EQ(bus.ProtocolErrors(), 1);
    EXPECT_NE(bus.LogText().find("!START in the middle of a byte, after 3 clocks"), std::string::npos)
        << bus.LogText();
}

TEST_F(WiringTest, BytesOutsideTheWiringAreProtocolErrors) {
    wiring.WritePort(kData, 0x80);
    wiring.WritePort(kControl, 0x04);
    wiring.WritePort(0x3BC, 0x00);
    EXPECT_EQ(bus.ProtocolErrors(), 3) << bus.LogText();
}

// As a real slave, the one addressed holds SDA low from the end of the last
// bit until SCL falls after the acknowledge clock. A master that pulls SDA
// low there makes no START: the next bytes are more data of the same write.
// Only SCL low, SDA released, SCL high, SDA low is a repeated START.
TEST_F(WiringTest, TheSlaveHoldsItsAcknowledgeUntilTheClockEndsSoOnlyARealRepeatedStartCounts) {
    pins.Start();
    EXPECT_TRUE(pins.Byte(0xA0));
    EXPECT_TRUE(pins.Byte(0x10));
    EXPECT_FALSE(wiring.SdaHigh()) << "the acknowledge is still held, SCL high";
    pins.Start();  // SDA low, SCL low: nothing changes on SDA
    EXPECT_TRUE(pins.Byte(0xA0));
    EXPECT_EQ(bus.LogText(), "S @A0+ 10+ A0+") << "no START: the address came as data";

    pins.Stop();
    bus.ClearLog();
    pins.Start();
    EXPECT_TRUE(pins.Byte(0xA0));
    EXPECT_TRUE(pins.Byte(0x10));
    pins.Scl(false);
    pins.Sda(true);
    pins.Scl(true);
    pins.Sda(false);
    pins.Scl(false);
    EXPECT_TRUE(pins.Byte(0xA0));
    EXPECT_EQ(bus.LogText(), "S @A0+ 10+ Sr @A0+");
    EXPECT_EQ(bus.ProtocolErrors(), 0);
}

TEST_F(WiringTest, HeldLowSdaReadsLowAndHidesStarts) {
    wiring.SetSdaHeldLow(true);
    EXPECT_EQ(wiring.ReadPort(kStatus), 0x80);
    bus.ClearLog();
    pins.Start();
    pins.Byte(0xA0);
    // The master's START cannot be seen and every bit reads 0.
    EXPECT_EQ(bus.LogText(), "@00-");
}

}  // namespace
