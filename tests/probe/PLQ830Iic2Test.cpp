/*
 * PLQ830Iic2 wraps an Iic2 master for a device at 0x6A. IicReadDirect reads bytes without a
 * sub-address and holds SCL high for 101 long delays between the address acknowledge and the first
 * byte. IicWrite, BitsToByte and TestBit give the same results as the master's own. The device is
 * a scripted device attached beside the bench's slave, and the checks use the master's buffers,
 * the bus log and the trace.
 */
#include "probe/PLQ830Iic2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/probe/PinBench.h"

namespace probe {
namespace {

TEST(PLQ830Iic2Test, ReadDirectHoldsSclHighFor101LongDelaysBeforeTheBytes) {
    probe_test::PinBench bench;
    testing_support::ScriptedI2cDevice mcu;
    bench.bus.Attach(0x6A, &mcu);
    PLQ830Iic2 debugPort(bench.master);
    mcu.readValue = 0x3C;
    EXPECT_EQ(debugPort.IicReadDirect(0x6A, 2), 0);
    // The read phase sends 0x6A with its read bit set, giving "@6B". The first byte is
    // acknowledged and the last is not.
    EXPECT_EQ(bench.bus.LogText(), "S @6B+ r3C+ r3C- P");
    EXPECT_EQ(bench.master.IicReadBuf[0], 0x3C);
    EXPECT_EQ(bench.master.IicReadBuf[1], 0x3C);
    EXPECT_EQ(bench.bus.ProtocolErrors(), 0);

    // After the address's acknowledge clock (its SDA read), 101 long
    // delays with SCL high, then the first byte's SCL low.
    const auto ackRead = std::find_if(bench.trace.begin(), bench.trace.end(),
                                      [](const std::string& e) { return e[0] == 'R'; });
    ASSERT_NE(ackRead, bench.trace.end());
    // The entry two before the acknowledge read raises SCL. The next 101 entries are 60-turn long
    // delays (LongDelayCount at speed 2), and the first byte then starts by lowering SCL.
    EXPECT_EQ(*(ackRead - 2), "W2=08");
    EXPECT_EQ(std::count(ackRead + 1, ackRead + 102, "w60"), 101);
    EXPECT_EQ(*(ackRead + 102), "W2=00");
}

TEST(PLQ830Iic2Test, WriteIsTheRegisterMastersWrite) {
    probe_test::PinBench bench;
    testing_support::ScriptedI2cDevice mcu;
    bench.bus.Attach(0x6A, &mcu);
    PLQ830Iic2 debugPort(bench.master);
    bench.master.IicWriteBuf[0] = 0x6A;
    bench.master.IicWriteBuf[1] = 0x10;
    // IicWriteBuf[0] is again the address, so 0x10 follows it as the only data byte.
    EXPECT_EQ(debugPort.IicWrite(2, 3), 0);
    EXPECT_EQ(bench.bus.LogText(), "S @6A+ 10+ P");
    // 300 is more than the master's 257 entries, so the read is refused with 1.
    EXPECT_EQ(debugPort.IicReadDirect(0x6A, 300), 1);
    bench.master.IicBitArray = {1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(debugPort.BitsToByte(), 0xA5);
    EXPECT_TRUE(PLQ830Iic2::TestBit(0x01, 7));
}

}  // namespace
}  // namespace probe
