/*
 * These tests run the bit-banged I2C master Iic2 on a PinBench and check three things: the return
 * code, the bus log of what the slave at 0xA0 saw, and the trace of port accesses and delays. In
 * the log, "S" is START, "Sr" a repeated start and "P" STOP, "@xx" is an address byte and "rxx" a
 * byte read, with "+" for an acknowledge and "-" for none. Delays run on a virtual loop over a
 * manual clock, so a delay is counted and adds virtual time instead of waiting.
 */
#include "probe/port/Iic2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/probe/PinBench.h"

namespace probe {
namespace {

using probe_test::PinBench;

// In every row LongDelayCount is six times BitDelayCount, for example speed 2 gives 10 and 60.
// LongDelay201 then advances the virtual clock by 201 × 60 = 12060 for that row.
TEST(Iic2Test, CalibrationOnVirtualTimeGivesFiveMicrosecondsPerSpeedStep) {
    const struct {
        int16_t speed;
        int32_t bit;
        int32_t longDelay;
    } cases[] = {{0, 0, 0}, {1, 5, 30}, {2, 10, 60}, {10, 50, 300}};
    for (const auto& c : cases) {
        PinBench bench(c.speed);
        EXPECT_EQ(bench.timing.BitDelayCount, c.bit);
        EXPECT_EQ(bench.timing.LongDelayCount, c.longDelay);
        const int64_t before = bench.clock.PerformanceCounter();
        bench.timing.LongDelay201();
        EXPECT_EQ(bench.clock.PerformanceCounter() - before, 201 * c.longDelay);  // microseconds
    }
}

// A count of zero still frames the transfer with START and STOP and returns 0.
TEST(Iic2Test, WriteOfNoBytesIsStartAndStop) {
    PinBench bench;
    EXPECT_EQ(bench.master.IicWrite(0, 3), 0);
    EXPECT_EQ(bench.bus.LogText(), "S P");
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
}

// dataAcks gives the slave's answer to each byte after the address, in order. A refused middle
// byte still returns 0, but a refused last byte returns 1.
TEST(Iic2Test, WriteReportsOnlyTheLastBytesAcknowledge) {
    const struct {
        std::vector<bool> acks;
        uint16_t result;
        const char* log;
    } cases[] = {
        {{true, true}, 0, "S @A0+ 00+ 42+ P"},
        {{true, false}, 1, "S @A0+ 00+ 42- P"},
        {{false, true}, 0, "S @A0+ 00- 42+ P"},
    };
    for (const auto& c : cases) {
        PinBench bench;
        bench.slave.dataAcks = c.acks;
        // IicWriteBuf[0] goes out first as the address byte, so a count of 3 means the address
        // plus two data bytes.
        bench.master.IicWriteBuf[0] = 0xA0;
        bench.master.IicWriteBuf[1] = 0x00;
        bench.master.IicWriteBuf[2] = 0x42;
        EXPECT_EQ(bench.master.IicWrite(3, 3), c.result);
        EXPECT_EQ(bench.bus.LogText(), c.log);
        EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
    }
}

TEST(Iic2Test, ReadOfOneByteAnswersItWithNackAndStops) {
    PinBench bench;
    bench.slave.readValue = 0x5A;
    bench.master.IicReadBuf[1] = 0x77;
    // Passing 0xA1 shows that the write phase clears the address's low bit and the read phase sets
    // it. Each byte read is acknowledged except the last.
    EXPECT_EQ(bench.master.IicRead(0xA1, 0x05, 1), 0);
    EXPECT_EQ(bench.bus.LogText(), "S @A0+ 05+ Sr @A1+ r5A- P");
    EXPECT_EQ(bench.master.IicReadBuf[0], 0x5A);
    EXPECT_EQ(bench.master.IicReadBuf[1], 0x77);  // only the entries read change
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);

    bench.bus.ClearLog();
    // Starting from 0xA0 gives the same A0/A1 pair, and three bytes get ACK, ACK, NACK.
    EXPECT_EQ(bench.master.IicRead(0xA0, 0x00, 3), 0);
    EXPECT_EQ(bench.bus.LogText(), "S @A0+ 00+ Sr @A1+ r5A+ r5A+ r5A- P");
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
}

TEST(Iic2Test, ReadWithoutADeviceReturnsOneWithoutStopAndTheNextStartIsClean) {
    PinBench bench;
    // With no device at 0x50 the address goes unacknowledged. The read returns 1 without STOP, but
    // SCL is left high and SDA released.
    EXPECT_EQ(bench.master.IicRead(0x50, 0x00, 1), 1);
    EXPECT_EQ(bench.bus.LogText(), "S @50-");
    EXPECT_TRUE(bench.wiring.SclHigh());
    EXPECT_TRUE(bench.wiring.MasterReleasesSda());
    // A refused sub-address also returns 1 and leaves the bus the same way.
    bench.slave.dataAcks = {false};
    EXPECT_EQ(bench.master.IicRead(0xA0, 0x00, 1), 1);  // sub-address refused
    // With no STOP between them the bus sees the next START as a repeated one.
    EXPECT_EQ(bench.bus.LogText(), "S @50- Sr @A0+ 00-");
    bench.slave.dataAcks.clear();
    EXPECT_EQ(bench.master.IicRead(0xA0, 0x00, 1), 0);
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
}

// A write left without STOP holds the slave's acknowledge on SDA with SCL
// high: the next START first ends that clock, so the slave sees it.
TEST(Iic2Test, AStartAfterAWriteLeftOpenIsARepeatedStart) {
    PinBench bench;
    bench.master.IicWriteBuf[0] = 0xA0;
    bench.master.IicWriteBuf[1] = 0x05;
    bench.master.IicWriteBuf[2] = 0x42;
    EXPECT_EQ(bench.master.IicWrite(3, 3), 0);
    // idleStart counts the port writes of a whole write that began from an idle bus. A mode of 1
    // then leaves the bus without STOP, as the "Sr" that follows in the log shows.
    const int idleStart = bench.Count('W');
    EXPECT_EQ(bench.master.IicWrite(2, 1), 0);
    bench.trace.clear();
    EXPECT_EQ(bench.master.IicWrite(3, 3), 0);
    // Starting from that open state costs exactly one more port write: SCL is driven low before
    // the START.
    EXPECT_EQ(bench.Count('W'), idleStart + 1) << "SCL low first";
    EXPECT_EQ(bench.master.IicWrite(2, 1), 0);
    EXPECT_EQ(bench.master.IicRead(0xA0, 0x05, 1), 0);
    EXPECT_EQ(bench.bus.LogText(), "S @A0+ 05+ 42+ P S @A0+ 05+ Sr @A0+ 05+ 42+ P S @A0+ 05+ Sr @A0+ 05+ Sr @A1+ rA5- P");
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
}

// A count that is too large or negative returns 1 before any port access, so the trace stays
// empty. PinBench builds its master with 257, and 258 is refused.
TEST(Iic2Test, ACountPastTheBufferTouchesNoPort) {
    PinBench bench;
    EXPECT_EQ(bench.master.IicWrite(258, 3), 1);
    EXPECT_EQ(bench.master.IicWrite(-1, 3), 1);
    EXPECT_EQ(bench.master.IicRead(0xA0, 0, 258), 1);
    EXPECT_TRUE(bench.trace.empty());
    // The third constructor argument bounds the count: with 21, a count of 22 is refused and 21 is
    // accepted.
    Iic2 small(bench.port, bench.timing, 21);
    EXPECT_EQ(small.IicRead(0xA0, 0, 22), 1);
    EXPECT_TRUE(bench.trace.empty());
    EXPECT_EQ(small.IicRead(0xA0, 0, 21), 0);
}

// Port accesses and delays of each routine, as the bit timing lays them out.
TEST(Iic2Test, EachRoutineCostsItsPortAccessesAndDelays) {
    // In the trace, 'W' marks a port write, 'R' a read and 'w' a delay. Every delay must be "w10",
    // the bit delay at speed 2. SendByte costs three writes and three delays per bit (8 × 3 = 24),
    // and a NACK skips one write and one delay compared with an ACK.
    const struct {
        const char* name;
        std::function<void(Iic2&)> run;
        int writes;
        int reads;
        int delays;
    } cases[] = {
        {"start", [](Iic2& m) { m.Start(); }, 4, 0, 2},
        {"send", [](Iic2& m) { m.SendByte(0xA5); }, 24, 0, 24},
        {"ack clock", [](Iic2& m) { m.AckClock(); }, 3, 1, 4},
        {"receive", [](Iic2& m) { m.ReceiveByte(); }, 17, 8, 24},
        {"master ack", [](Iic2& m) { m.MasterAck(false); }, 3, 0, 4},
        {"master nack", [](Iic2& m) { m.MasterAck(true); }, 2, 0, 3},
        {"stop", [](Iic2& m) { m.StopAfterRead(); }, 4, 0, 4},
    };
    for (const auto& c : cases) {
        PinBench bench;
        c.run(bench.master);
        EXPECT_EQ(bench.Count('W'), c.writes) << c.name;
        EXPECT_EQ(bench.Count('R'), c.reads) << c.name;
        EXPECT_EQ(bench.Count('w'), c.delays) << c.name;
        EXPECT_TRUE(std::all_of(bench.trace.begin(), bench.trace.end(),
                                [](const std::string& e) { return e[0] != 'w' || e == "w10"; }))
            << c.name;
    }
}

TEST(Iic2Test, SendByteChangesSdaOnlyWhileSclIsLow) {
    PinBench bench;
    bench.master.Start();
    bench.trace.clear();
    bench.master.SendByte(0x80);
    // The first bit of 0x80 is a delay, SCL low, a delay, SDA set high in the data register, a
    // delay, then SCL high. SDA therefore only moves while the clock is low.
    const std::vector<std::string> firstBit = {"w10", "W2=00", "w10", "W0=FF", "w10", "W2=08"};
    EXPECT_EQ(std::vector<std::string>(bench.trace.begin(), bench.trace.begin() + 6), firstBit);
    // Entry 9 belongs to the second bit, a 0, which clears bit 7 of the data register.
    EXPECT_EQ(bench.trace[9], "W0=7F");
}

TEST(Iic2Test, AnInvertedProfileWorksWhenBothEndsAgree) {
    PinBench bench;
    // The wiring and board 0 both use inverted polarity with SDA out on 0x01, SDA in on 0x40 and
    // SCL on 0x02. The read still succeeds.
    bench.wiring.SetPinProfile(board::PinProfile{0x01, false, 0x02, false, 0x40, false});
    bench.port.IspBoardTable[0] = probe_test::Board(false, 0x01, false, 0x40, false, 0x02);
    bench.slave.readValue = 0xC3;
    EXPECT_EQ(bench.master.IicRead(0xA0, 0x07, 1), 0);
    EXPECT_EQ(bench.bus.LogText(), "S @A0+ 07+ Sr @A1+ rC3- P");
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);
}

TEST(Iic2Test, AMismatchedProfileGetsNoAcknowledge) {
    PinBench bench;
    bench.port.IspBoardTable[0].sclOut.mask = 0x01;  // the adapter clocks on bit 3
    bench.master.IicWriteBuf[0] = 0xA0;
    // The slave never sees a START, so the log is empty and the missing acknowledge returns 1.
    EXPECT_EQ(bench.master.IicWrite(1, 3), 1);
    EXPECT_EQ(bench.bus.LogText(), "");
}

TEST(Iic2Test, BitHelpers) {
    // TestBit numbers the bits of the low byte from its most significant one: index 0 is 0x80 and
    // index 7 is 0x01. Indexes outside 0–7 give false.
    EXPECT_TRUE(Iic2::TestBit(0x80, 0));
    EXPECT_FALSE(Iic2::TestBit(0x80, 8));
    EXPECT_FALSE(Iic2::TestBit(0x80, -1));
    EXPECT_TRUE(Iic2::TestBit(0x101, 7));
    PinBench bench;
    bench.master.IicBitArray = {1, 0, 1, 0, 0, 1, 0, 1};
    // BitsToByte packs IicBitArray with its first entry as the top bit, so 1,0,1,0,0,1,0,1 gives
    // 0xA5.
    EXPECT_EQ(bench.master.BitsToByte(), 0xA5);
}

}  // namespace
}  // namespace probe
