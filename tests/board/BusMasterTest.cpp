/*
 * Checks the two bus-master helpers against a scripted device, comparing each case's output bytes
 * and the bus's transaction log text. RandomRead must give up at the first refused address,
 * sub-address or read address and leave 0xFF, the idle line's value, in every asked byte.
 * WriteBytes must stop at the first byte the device refuses.
 */
#include "board/BusMaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScriptedI2cDevice.h"

namespace board {
namespace {

using Bytes = std::vector<uint8_t>;

// In the expected logs a trailing + or - marks a byte acknowledged or refused, and the master
// refuses the last byte it reads, as rA5- shows.
TEST(BusMasterTest, RandomReadStopsAtTheFirstRefusalAndReadsTheIdleLineThen) {
    const struct {
        const char* name;
        bool ackWriteAddress, ackSub, ackReadAddress;
        int count;
        Bytes out;
        std::string log;
    } cases[] = {
        {"answered", true, true, true, 3, {0xA5, 0xA5, 0xA5}, "S @50+ 10+ Sr @51+ rA5+ rA5+ rA5- P"},
        {"one byte", true, true, true, 1, {0xA5}, "S @50+ 10+ Sr @51+ rA5- P"},
        {"nobody at the address", false, true, true, 2, {0xFF, 0xFF}, "S @50- P"},
        {"sub-address refused", true, false, true, 2, {0xFF, 0xFF}, "S @50+ 10- P"},
        {"read refused", true, true, false, 2, {0xFF, 0xFF}, "S @50+ 10+ Sr @51- P"},
        {"nothing asked", true, true, true, 0, {}, ""},
    };
    for (const auto& c : cases) {
        I2cBus bus;
        testing_support::ScriptedI2cDevice device;
        device.ackWriteAddress = c.ackWriteAddress;
        device.ackReadAddress = c.ackReadAddress;
        device.dataAcks = {c.ackSub};
        bus.Attach(0x50, &device);
        // The buffer starts at 0x00, so the 0xFF expected after a refusal must come from
        // RandomRead itself and not from what the buffer held.
        Bytes out(c.out.size(), 0x00);
        RandomRead(bus, 0x51, 0x10, c.count, out.data());  // either R/W bit names the slave
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(bus.LogText(), c.log) << c.name;
    }
}

TEST(BusMasterTest, WriteBytesStopsAtTheFirstRefusedByte) {
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<bool> dataAcks;
        std::string log;
    } cases[] = {
        {"all taken", {0x50, 0x01, 0x02, 0x03}, {}, "S @50+ 01+ 02+ 03+ P"},
        {"second byte refused", {0x50, 0x01, 0x02, 0x03}, {true, false}, "S @50+ 01+ 02- P"},
        {"nobody at the address", {0x52, 0x01}, {}, "S @52- P"},
        {"nothing to send", {}, {}, ""},
    };
    for (const auto& c : cases) {
        I2cBus bus;
        testing_support::ScriptedI2cDevice device;
        device.dataAcks = c.dataAcks;
        bus.Attach(0x50, &device);
        // The first byte of each case is the address byte, so 0x52 reaches no device and the write
        // ends right after it.
        WriteBytes(bus, c.bytes);
        EXPECT_EQ(bus.LogText(), c.log) << c.name;
    }
}

}  // namespace
}  // namespace board
