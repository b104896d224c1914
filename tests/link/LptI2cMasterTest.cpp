#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/Eeprom24c.h"
#include "board/I2cBus.h"
#include "board/PrinterPortWiring.h"
#include "link/LptI2cMaster.h"
#include "tests/support/PortHolder.h"
#include "tests/support/ScriptedI2cDevice.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::ScriptedI2cDevice;

// The master on the simulated board's printer port, at edge delay 0 and 2.
class LptMasterTest : public ::testing::TestWithParam<uint32_t> {
protected:
    LptMasterTest() : wiring(bus), master(wiring, pacer, busLock) {
        bus.Attach(0xA0, &eeprom);
        master.SetIicDelayFactor(GetParam());
    }
    void TearDown() override { EXPECT_EQ(bus.ProtocolErrors(), 0) << bus.LogText(); }

    board::I2cBus bus;
    board::Eeprom24c eeprom;
    board::PrinterPortWiring wiring;
    vex::Pacer pacer{0};
    vex::BusLock busLock;
    vex::LptI2cMaster master;
};

INSTANTIATE_TEST_SUITE_P(DelayFactor, LptMasterTest, ::testing::Values(0u, 2u));

TEST_P(LptMasterTest, WritesAndRandomReadsTheEeprom) {
    const uint8_t write[] = {0xA0, 0x10, 0x11, 0x22, 0x83};
    EXPECT_TRUE(master.LptWriteBytes(5, 3, write));
    EXPECT_EQ(bus.LogText(), "S @A0+ 10+ 11+ 22+ 83+ P");
    EXPECT_EQ(eeprom.Data()[0x10], 0x11);
    EXPECT_EQ(eeprom.Data()[0x12], 0x83);
    EXPECT_TRUE(wiring.SclHigh());
    EXPECT_TRUE(wiring.SdaHigh());

    bus.ClearLog();
    uint8_t buffer[3] = {};
    EXPECT_TRUE(master.LptReadBytes(0xA0, 0x10, 3, buffer));
    EXPECT_EQ(bus.LogText(), "S @A0+ 10+ Sr @A1+ r11+ r22+ r83- P");
    EXPECT_EQ((std::vector<uint8_t>(buffer, buffer + 3)), (std::vector<uint8_t>{0x11, 0x22, 0x83}));
}

TEST_P(LptMasterTest, ReadsEveryBitPatternBack) {
    for (int i = 0; i < 256; ++i) eeprom.Data()[i] = static_cast<uint8_t>(255 - i);
    std::array<uint8_t, 256> buffer{};
    EXPECT_TRUE(master.LptReadBytes(0xA0, 0x00, 256, buffer.data()));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(buffer[i], 255 - i) << i;
}

TEST_P(LptMasterTest, MissingAcknowledgeStopsTheReadWithoutStopAndBufferUntouched) {
    struct Case {
        const char* name;
        bool absent, ackWrite, ackSub, ackRead;
        const char* log;
    };
    const Case cases[] = {
        {"slave address", true, true, true, true, "S @A0-"},
        {"sub-address", false, true, false, true, "S @A0+ 10-"},
        {"read address", false, true, true, false, "S @A0+ 10+ Sr @A1-"},
    };
    for (const auto& c : cases) {
        board::I2cBus caseBus;
        board::PrinterPortWiring caseWiring(caseBus);
        vex::LptI2cMaster caseMaster(caseWiring, pacer, busLock);
        caseMaster.SetIicDelayFactor(GetParam());
        ScriptedI2cDevice device;
        device.ackWriteAddress = c.ackWrite;
        device.ackReadAddress = c.ackRead;
        device.dataAcks = {c.ackSub};
        caseBus.Attach(0xA0, &device);
        caseBus.SetAbsent(0xA0, c.absent);

        uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_FALSE(caseMaster.LptReadBytes(0xA0, 0x10, 4, buffer)) << c.name;
        EXPECT_EQ(caseBus.LogText(), c.log) << c.name;
        EXPECT_TRUE(caseBus.InTransaction()) << c.name << ": no STOP may be sent";
        for (uint8_t b : buffer) EXPECT_EQ(b, 0xEE) << c.name;
        EXPECT_EQ(caseBus.ProtocolErrors(), 0) << c.name;
    }
}

TEST_P(LptMasterTest, WriteResultsFollowTheAcknowledges) {
    ScriptedI2cDevice device;
    bus.Attach(0x6A, &device);
    const uint8_t bytes[] = {0x6A, 0x01, 0x02};

    device.dataAcks = {false, true};  // first data byte refused, last acknowledged
    EXPECT_TRUE(master.LptWriteBytes(3, 3, bytes));
    EXPECT_FALSE(master.LptWriteBytesAcked(3, 3, bytes));

    device.dataAcks = {true, false};  // last byte refused
    EXPECT_FALSE(master.LptWriteBytes(3, 3, bytes));
    EXPECT_FALSE(master.LptWriteBytesAcked(3, 3, bytes));

    device.dataAcks = {};
    EXPECT_TRUE(master.LptWriteBytes(3, 3, bytes));
    EXPECT_TRUE(master.LptWriteBytesAcked(3, 3, bytes));

    bus.ClearLog();
    EXPECT_TRUE(master.LptWriteBytes(0, 3, bytes));
    EXPECT_TRUE(master.LptWriteBytesAcked(0, 3, bytes));
    EXPECT_EQ(bus.LogText(), "S P S P");
}

TEST_P(LptMasterTest, WriteWithoutStopLeavesTheBusForARepeatedStart) {
    eeprom.Data()[0x20] = 0x5A;
    eeprom.Data()[0x21] = 0xC3;
    const uint8_t address[] = {0xA0, 0x20};
    EXPECT_TRUE(master.LptWriteBytes(2, 1, address));
    EXPECT_TRUE(wiring.SclHigh());
    EXPECT_TRUE(wiring.MasterReleasesSda());
    EXPECT_TRUE(bus.InTransaction());

    uint8_t buffer[2] = {};
    EXPECT_TRUE(master.LptReadBytes(0xA0, 0x20, 2, buffer));
    EXPECT_EQ(bus.LogText(), "S @A0+ 20+ Sr @A0+ 20+ Sr @A1+ r5A+ rC3- P");
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], 0xC3);
}

// A write left open (the debug slave's commands without STOP), then
// another write: it starts with a repeated START the slave sees, at its own
// address. After a STOP the START is the plain one, edge for edge.
TEST_P(LptMasterTest, AWriteAfterOneLeftOpenStartsWithARepeatedStart) {
    const uint8_t open[] = {0xA0, 0x20};
    const uint8_t command[] = {0xA0, 0x30, 0x55};
    int writes = wiring.PortWrites();
    EXPECT_TRUE(master.LptWriteBytes(3, 3, command));
    const int afterIdle = wiring.PortWrites() - writes;

    EXPECT_TRUE(master.LptWriteBytes(2, 1, open));
    bus.ClearLog();
    writes = wiring.PortWrites();
    EXPECT_TRUE(master.LptWriteBytes(3, 3, command));
    EXPECT_EQ(bus.LogText(), "Sr @A0+ 30+ 55+ P");
    EXPECT_EQ(wiring.PortWrites() - writes, afterIdle + 3) << "SCL low, SDA released, SCL high first";
    EXPECT_EQ(eeprom.Data()[0x30], 0x55);

    writes = wiring.PortWrites();
    EXPECT_TRUE(master.LptWriteBytes(3, 3, command));
    EXPECT_EQ(wiring.PortWrites() - writes, afterIdle) << "after a STOP nothing is added";
}

TEST_P(LptMasterTest, ReadOfNoBytesAddressesTheSlaveAndStops) {
    uint8_t buffer[1] = {0xEE};
    EXPECT_TRUE(master.LptReadBytes(0xA0, 0x40, 0, buffer));
    EXPECT_EQ(bus.LogText(), "S @A0+ 40+ Sr @A1+ P");
    EXPECT_EQ(buffer[0], 0xEE);
}

TEST_P(LptMasterTest, TestSdaSeesAFreeAndAHeldLine) {
    EXPECT_TRUE(master.LptTestSda());
    wiring.SetSdaHeldLow(true);
    EXPECT_FALSE(master.LptTestSda());
    wiring.SetSdaHeldLow(false);
    EXPECT_TRUE(master.LptTestSda());
    bus.ClearLog();  // holding SDA by force is not the master's doing
}

TEST_P(LptMasterTest, StopIsLeftHalfWayWhenSdaDoesNotReadLow) {
    wiring.SetSdaSenseStuckHigh(true);
    const uint8_t bytes[] = {0xA0, 0x05, 0x99};
    // Every acknowledge reads as missing, and the STOP cannot be completed.
    EXPECT_FALSE(master.LptWriteBytes(3, 3, bytes));
    EXPECT_FALSE(wiring.SclHigh());
    EXPECT_FALSE(wiring.MasterReleasesSda());
    EXPECT_TRUE(bus.InTransaction());
    EXPECT_EQ(bus.LogText(), "S @A0+ 05+ 99+");
    EXPECT_EQ(eeprom.Data()[0x05], 0xFF) << "without a STOP the part stores nothing";
}

TEST_P(LptMasterTest, AStatusReadThatFailedIsNeverAnAcknowledgeOrADataBit) {
    // The port's reads fail from the given access on (the device unplugged).
    const uint8_t write[] = {0xA0, 0x10, 0x11};
    wiring.SetReadsFailAfter(60);  // the third byte's acknowledge
    EXPECT_FALSE(master.LptWriteBytes(3, 3, write));
    wiring.SetReadsFailAfter(60);
    EXPECT_FALSE(master.LptWriteBytesAcked(3, 3, write));

    eeprom.Data()[0x20] = 0x00;
    uint8_t buffer[2] = {0x5A, 0x5A};
    wiring.SetReadsFailAfter(100);  // in the first data byte
    EXPECT_FALSE(master.LptReadBytes(0xA0, 0x20, 2, buffer));
    EXPECT_EQ((std::vector<uint8_t>(buffer, buffer + 2)), (std::vector<uint8_t>{0x5A, 0x5A}));

    wiring.SetReadsFailAfter(0);
    EXPECT_FALSE(master.LptTestSda());
    bus.ClearLog();  // transfers cut short by the port are not the master's doing
}

// A write sent without its STOP (the debug slave's commands) is a
// transaction this program keeps open: the port's claim outlasts the
// operation until a later transfer ends the transaction, so another program
// waiting for the port (a real process here) never gets it in the middle of
// one; the master's end closes a transaction still open with a STOP before
// the claim goes.
TEST(LptMasterOnASharedPort, NoClaimEndsWhileATransactionIsOpenAndTheEndStopsOne) {
    testing_support::TempFolder folder;
    const std::filesystem::path lockFile = folder / "port.lock";
    board::I2cBus bus;
    board::Eeprom24c eeprom;
    bus.Attach(0xA0, &eeprom);
    board::PrinterPortWiring wiring(bus);
    wiring.ShareClaimsThrough(lockFile);
    std::vector<std::string> releases;  // the lines and the bus at each release
    wiring.SetClaimObserver([&](const std::string& event, int) {
        if (event != "released") return;
        releases.push_back(std::string(wiring.SdaHigh() ? "SDA high" : "SDA low") +
                           (wiring.SclHigh() ? ", SCL high" : ", SCL low") + (bus.InTransaction() ? ", open" : ""));
    });
    vex::Pacer pacer{0};
    vex::BusLock busLock;
    auto master = std::make_unique<vex::LptI2cMaster>(wiring, pacer, busLock);

    const uint8_t command[] = {0xA0, 0x20, 0x00};
    EXPECT_TRUE(master->LptWriteBytes(3, vex::kIicStart, command));
    ASSERT_TRUE(bus.InTransaction());
    EXPECT_FALSE(wiring.SdaHigh()) << "the slave's acknowledge holds SDA";
    EXPECT_EQ(releases, std::vector<std::string>{}) << "the claim outlasts the operation";

    // Another program asks for the port now, and waits.
    std::unique_ptr<testing_support::PortHolder> other;
    std::atomic<bool> otherHolds{false};
    std::thread waiting([&] {
        other = std::make_unique<testing_support::PortHolder>(lockFile);
        otherHolds = other->Holding();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(otherHolds) << "not in the middle of the transaction";

    // The next exchange (the answer's read) ends it with its STOP: the port goes.
    uint8_t answer[1] = {};
    EXPECT_TRUE(master->LptReadBytes(0xA0, 0x00, 1, answer));
    waiting.join();
    EXPECT_TRUE(otherHolds);
    EXPECT_EQ(releases, std::vector<std::string>{"SDA high, SCL high"});
    other->Release();

    // A transaction open when the program closes the port ends with a STOP.
    EXPECT_TRUE(master->LptWriteBytes(3, vex::kIicStart, command));
    bus.ClearLog();
    master.reset();
    EXPECT_EQ(bus.LogText(), "P");
    EXPECT_EQ(releases, (std::vector<std::string>{"SDA high, SCL high", "SDA high, SCL high"}));
    EXPECT_EQ(bus.ProtocolErrors(), 0);
}

}  // namespace
