// The bit-level master on the simulated wiring: what the slaves see, what
// each byte costs in port accesses and delays, the CRC read, the delay
// calibration, and the CRC-16 and sums of the PLQ images.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/flashwriter/FlashPenBench.h"

namespace {

using flashwriter_test::FlashPenBench;

// A slave that answers reads with a fixed sequence.
struct SequenceSlave : board::I2cDevice {
    // Reads return the bytes in order and 0xFF once they run out. Begin resets next, so every
    // transaction starts again at the first byte.
    std::vector<uint8_t> bytes;
    size_t next = 0;
    bool Begin(bool) override {
        next = 0;
        return true;
    }
    bool Write(uint8_t) override { return true; }
    uint8_t Read() override { return next < bytes.size() ? bytes[next++] : 0xFF; }
};

struct TongxunTest : ::testing::Test {
    TongxunTest() {
        // The recording slave answers at 0x94 only; other addresses go unanswered unless a test
        // attaches them.
        bench.pins.bus.Attach(0x94, &bench.pins.slave);
        bench.Clear();
    }
    std::vector<std::string> Log() const { return bench.pins.bus.Transactions(); }
    FlashPenBench bench;
    flashwriter::Tongxun& master = bench.tongxun;
    flashwriter::FlashPen& pen = *bench.pen;
};

// The third argument decides whether the write ends with a stop. After the false call, the "P"
// comes from IicStop. Reads set address bit 0, acknowledge each byte but the last, and give the
// default 0xA5. A count of 0 still sends the address.
TEST_F(TongxunTest, BlockWritesAndReadsOnTheBus) {
    EXPECT_TRUE(master.IicWriteBlock(0x94, 0, true));
    pen.IspSendBuf[0] = 0x12;
    pen.IspSendBuf[1] = 0x34;
    EXPECT_TRUE(master.IicWriteBlock(0x95, 2, true));  // bit 0 cleared
    EXPECT_TRUE(master.IicWriteBlock(0x94, 1, false));
    master.IicStop();
    EXPECT_TRUE(master.IicReadBlock(0x94, 1));
    EXPECT_TRUE(master.IicReadBlock(0x94, 0));
    bench.pins.slave.readValue = 0x5C;
    EXPECT_TRUE(master.IicWriteRead(0x94, 1, 2));
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @94+ P", "S @94+ 12+ 34+ P", "S @94+ 12+ P", "S @95+ rA5- P",
                                               "S @95+ P", "S @94+ 12+ Sr @95+ r5C+ r5C- P"}));
    EXPECT_EQ(pen.IspRecvBuf[0], 0x5C);
    EXPECT_EQ(pen.IspRecvBuf[1], 0x5C);
    EXPECT_EQ(bench.pins.bus.ProtocolErrors(), 0);
}

// Each failure ends at once with a stop. An address NACK sends nothing more, and a NACK on the
// second data byte keeps the third from being sent. A refused read address leaves IspRecvBuf as it
// was.
TEST_F(TongxunTest, MissingAcknowledgeEndsWithStop) {
    bench.pins.slave.ackWriteAddress = false;
    pen.IspSendBuf[0] = 0x12;
    EXPECT_FALSE(master.IicWriteBlock(0x94, 1, false));
    bench.pins.slave.ackWriteAddress = true;
    bench.pins.slave.dataAcks = {true, false};
    pen.IspSendBuf[1] = 0x34;
    pen.IspSendBuf[2] = 0x56;
    EXPECT_FALSE(master.IicWriteBlock(0x94, 3, false));
    bench.pins.slave.ackReadAddress = false;
    pen.IspRecvBuf[0] = 0x77;
    EXPECT_FALSE(master.IicReadBlock(0x94, 4));
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @94- P", "S @94+ 12+ 34- P", "S @95- P"}));
    EXPECT_EQ(pen.IspRecvBuf[0], 0x77);
}

// IicWriteBlock clears bit 0, so 0x97 goes out as 0x96, while IicWriteRaw sends 0x97 unchanged.
TEST_F(TongxunTest, AddressBitZeroOfWriteAndRawWrite) {
    bench.pins.bus.Attach(0x96, &bench.pins.slave);
    master.IicWriteBlock(0x97, 0, true);
    master.IicWriteRaw(0x97, 0, true);
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @96+ P", "S @97+ P"}));
}

// The limits are 0x200 bytes for a write and 0x201 for a read. Any count above them, or below 0,
// is refused before any port access, as the empty trace shows.
TEST_F(TongxunTest, CountsPastTheBuffersTouchNoPort) {
    EXPECT_FALSE(master.IicWriteBlock(0x94, 0x201, true));
    EXPECT_FALSE(master.IicWriteRaw(0x94, -1, true));
    EXPECT_FALSE(master.IicReadBlock(0x94, 0x202));
    EXPECT_FALSE(master.IicReadBlock(0x94, -1));
    EXPECT_FALSE(master.IicWriteRead(0x94, 1, 0x202));
    EXPECT_TRUE(bench.pins.trace.empty());
    EXPECT_TRUE(master.IicWriteBlock(0x94, 0x200, true));
    EXPECT_TRUE(master.IicReadBlock(0x94, 0x201));
}

// One written byte costs 36 port accesses, of which the ACK is the only read, plus 34 half-bit
// delays and one long delay at the end. Reading a byte costs 28 half-bit delays and no long delay.
// Bit and long delay counts must differ, or the two tallies could not be told apart.
TEST_F(TongxunTest, OneByteWrittenCosts36AccessesAnd34HalfBitsAndOneLongDelay) {
    master.IicStart();
    bench.pins.trace.clear();
    EXPECT_TRUE(master.IicWriteByte(0x94));
    const int bit = bench.pins.timing.BitDelayCount;
    const int longDelay = bench.pins.timing.LongDelayCount;
    ASSERT_NE(bit, longDelay);
    EXPECT_EQ(bench.pins.Count('W') + bench.pins.Count('R'), 36);
    EXPECT_EQ(bench.pins.Count('R'), 1);
    EXPECT_EQ(bench.Delays(bit), 34);
    EXPECT_EQ(bench.Delays(longDelay), 1);
    EXPECT_EQ(bench.pins.trace.back(), "w" + std::to_string(longDelay));

    bench.pins.trace.clear();
    master.IicReadByte(1);
    EXPECT_EQ(bench.Delays(bit), 28);
    EXPECT_EQ(bench.Delays(longDelay), 0);
    master.IicStop();
}

TEST_F(TongxunTest, BitsOfAByte) {
    // Entry 0 holds the top bit: 0xA5, which is 10100101, gives {1,0,1,0,0,1,0,1}. For 0x100, all
    // eight low bits are zero.
    master.ByteToBits(0xA5);
    EXPECT_EQ(pen.IspSendBits, (std::array<uint8_t, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
    master.ByteToBits(0x100);
    EXPECT_EQ(pen.IspSendBits, (std::array<uint8_t, 8>{}));
    // Read back MSB first into entry 7.
    master.IicStart();
    master.IicWriteByte(0x95);
    EXPECT_EQ(master.IicReadByte(1), 0xA5);
    EXPECT_EQ(pen.IspRecvBits, (std::array<uint8_t, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
    master.IicStop();
}

// ReadHwCrc reads five bytes from 0x97 and builds HwCrc from the last two, high byte first: 0xAB,
// 0xCD gives 0xABCD.
TEST_F(TongxunTest, ChipCrcReadFrom0x97) {
    SequenceSlave crc;
    crc.bytes = {0x00, 0x11, 0x22, 0xAB, 0xCD};
    bench.pins.bus.Attach(0x96, &crc);
    EXPECT_TRUE(master.ReadHwCrc());
    EXPECT_EQ(pen.HwCrc, 0xABCD);
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @97+ r00+ r11+ r22+ rAB+ rCD- P"}));
    pen.SwCrc = 0xABCD;
    EXPECT_TRUE(master.CrcMatch());

    // With nothing at 0x96, the read fails and HwCrc is 0. CrcMatch is still false even though
    // SwCrc is 0 too.
    bench.pins.bus.Detach(0x96);
    EXPECT_FALSE(master.ReadHwCrc());
    EXPECT_EQ(pen.HwCrc, 0);
    pen.SwCrc = 0;
    EXPECT_FALSE(master.CrcMatch()) << "an unanswered read never matches";
}

TEST_F(TongxunTest, LongDelay1000RunsOneThousandAndOne) {
    master.LongDelay1000();
    EXPECT_EQ(bench.Delays(bench.pins.timing.LongDelayCount), 1001);
}

TEST_F(TongxunTest, CalibrationReportsTheTickReadsAndSetsTheProbeDelays) {
    const uint32_t before = bench.pins.clock.TickCount();
    std::vector<int32_t> shown;
    bench.pins.timing.IicSpeed = 3;
    // The callback gets the measured count exactly once. With IicSpeed 3 and a count of 1000, the
    // half-bit delay becomes 15 and the long delay 90.
    const int32_t n = master.CalibrateDelay([&](int32_t count) { shown.push_back(count); });
    EXPECT_EQ(shown, std::vector<int32_t>{n});
    // One loop turn per read, one microsecond per turn on the virtual loop.
    EXPECT_EQ(n, 1000);
    EXPECT_GE(bench.pins.clock.TickCount() - before, 1000u);
    EXPECT_EQ(bench.pins.timing.BitDelayCount, 15);
    EXPECT_EQ(bench.pins.timing.LongDelayCount, 90);
}

// ImageMax is the last index, so 8 covers all nine bytes. The sum of '1'..'9' is 9 * 0x35 = 0x1DD.
// A single 0x00 byte gives 0xFD02, and an empty range, -1, leaves 0xFFFF.
TEST_F(TongxunTest, Crc16AndSums) {
    std::memcpy(pen.ImageBuf.Data.data(), "123456789", 9);
    pen.ImageMax = 8;
    master.CrcAndSum();
    EXPECT_EQ(pen.SwCrc, 0xAEE7);
    EXPECT_EQ(pen.ImageSum, 0x1DD);
    pen.ImageBuf.Data[0] = 0x00;
    master.CrcImage(0);
    EXPECT_EQ(pen.SwCrc, 0xFD02);
    master.CrcImage(-1);
    EXPECT_EQ(pen.SwCrc, 0xFFFF);

    // The bank pair runs as one: bank 0 then bank 1.
    std::memcpy(pen.Bank0Buf.Data.data(), "1234", 4);
    std::memcpy(pen.Bank1Buf.Data.data(), "56789", 5);
    pen.Bank0Max = 3;
    pen.Bank1Max = 4;
    master.CrcBanks();
    EXPECT_EQ(pen.SwCrc, 0xAEE7);
    master.SumBanks(3, 4);
    EXPECT_EQ(pen.ImageSum, 0x1DD);
    pen.ImageBuf.Data.fill(0xFF);
    // 0xFFFF is the last index, so 65,536 bytes of 0xFF sum to 0xFF0000, which keeps 0 in 16 bits.
    master.SumImage(0xFFFF);
    EXPECT_EQ(pen.ImageSum, 0);  // 65,536 x 0xFF
}

}  // namespace
