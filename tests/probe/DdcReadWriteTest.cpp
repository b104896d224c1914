#include "probe/DdcReadWrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Eeprom24c.h"
#include "board/EdidMcuMemory.h"
#include "probe/DdcData.h"
#include "tests/probe/PinBench.h"

namespace probe {
namespace {

// The transfers on the simulated wiring, with the EDID memory or an EEPROM
// with its timed write cycle at 0xA0.
struct DdcBench {
    explicit DdcBench(int16_t speed = 2) : bench(speed) {
        bench.bus.Detach(0xA0);
        eeprom.SetTimedWriteCycle(&bench.clock, board::Eeprom24c::kTypicalWriteCycleUs);
        for (int i = 0; i < 256; ++i) ddc.DdcImage[static_cast<size_t>(i)] = (i * 7 + 3) & 0xFF;
    }
    void UseEeprom() { bench.bus.Attach(0xA0, &eeprom); }
    void UseMemory() { bench.bus.Attach(0xA0, &memory); }

    probe_test::PinBench bench;
    board::Eeprom24c eeprom;
    board::EdidMcuMemory memory;
    DdcData ddc;
    DdcReadWrite transfers{bench.master, ddc};
};

int LongDelaysAfter(const std::vector<std::string>& trace, size_t from) {
    int n = 0;
    for (size_t i = from; i < trace.size() && trace[i][0] == 'w'; ++i) n += trace[i] == "w60";
    return n;
}

TEST(DdcReadWriteTest, BlockWriteIsOneTransactionOf130Bytes) {
    DdcBench d;
    d.UseMemory();
    const DdcTransferResult result = d.transfers.Write_Ddc_Block();
    EXPECT_EQ(result.text, "Write Data is Ok");
    EXPECT_EQ(DdcReadWrite::LampColor(result), DdcReadWrite::kLampRed);
    const auto transactions = d.bench.bus.Transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0].rfind("S @A0+ 00+ 03+ 0A+ ", 0), 0u);
    EXPECT_EQ(d.bench.bus.Log().size(), 1u + 1u + 1u + 128u + 1u);  // S, address, word address, data, P
    for (int i = 0; i < 128; ++i) EXPECT_EQ(d.memory.Data()[static_cast<size_t>(i)], (i * 7 + 3) & 0xFF);
    EXPECT_EQ(d.memory.Data()[128], 0);
}

// Each byte: its write, 201 long delays, then the part addressed until it
// answers (at once here: the delays outlast its write cycle).
TEST(DdcReadWriteTest, ByteWritesGoInAddressOrderEachFollowedBy201LongDelaysAndAPoll) {
    DdcBench d;
    d.UseEeprom();
    const DdcTransferResult result = d.transfers.Write_Ddc_Bytes();
    EXPECT_EQ(result.text, "Write Data is Ok");
    const auto transactions = d.bench.bus.Transactions();
    ASSERT_EQ(transactions.size(), 2u * 128u);
    for (int a = 0; a < 128; ++a) {
        std::string write = "S @A0+ ";
        write.append(platform::HexByte(static_cast<uint8_t>(a))).append("+ ");
        write.append(platform::HexByte(static_cast<uint8_t>((a * 7 + 3) & 0xFF))).append("+ P");
        EXPECT_EQ(transactions[2 * static_cast<size_t>(a)], write);
        EXPECT_EQ(transactions[2 * static_cast<size_t>(a) + 1], "S @A0+ P");
    }
    // Each STOP ends with SDA going high; 201 long delays follow it.
    int pauses = 0;
    for (size_t i = 0; i + 1 < d.bench.trace.size(); ++i) {
        if (d.bench.trace[i][0] == 'W' && d.bench.trace[i + 1] == "w60" && LongDelaysAfter(d.bench.trace, i + 1) == 201)
            ++pauses;
    }
    EXPECT_EQ(pauses, 128);
    EXPECT_EQ(d.eeprom.WritesStored(), 128);
    EXPECT_EQ(DdcReadWrite::LampColor(result), DdcReadWrite::kLampRed);
}

// At speed 0 the long delays are empty: the polling alone waits out the
// write cycle of every byte.
TEST(DdcReadWriteTest, WithoutPausesThePollingWaitsOutTheEepromsWriteCycle) {
    DdcBench d(0);
    d.UseEeprom();
    EXPECT_EQ(d.transfers.Write_Ddc_Bytes().text, "Write Data is Ok");
    EXPECT_EQ(d.eeprom.WritesStored(), 128);
    EXPECT_GE(d.bench.clock.SleptMs(), 128u * 5u);
    d.ddc.DdcReadBack.fill(0);
    EXPECT_EQ(d.transfers.Read_Ddc().text, "Read Data is Ok");
    EXPECT_TRUE(d.transfers.Verify_Ddc());

    // A part that never comes back after the last byte fails the run.
    DdcBench gone(0);
    gone.UseEeprom();
    gone.eeprom.SetSilentAfterWrites(128);
    EXPECT_EQ(gone.transfers.Write_Ddc_Bytes().text, "Write Data is Fail");
}

TEST(DdcReadWriteTest, AnyMissingAcknowledgeFailsTheRun) {
    {
        DdcBench d;
        d.UseEeprom();
        d.eeprom.SetNackDataAt(5);
        const DdcTransferResult result = d.transfers.Write_Ddc_Bytes();
        EXPECT_EQ(result.text, "Write Data is Fail");
        EXPECT_EQ(DdcReadWrite::LampColor(result), DdcReadWrite::kLampRed);
        EXPECT_EQ(d.bench.bus.Transactions().size(), 2u * 128u);  // every address is tried, and polled
    }
    {
        DdcBench d;
        d.UseEeprom();
        d.eeprom.SetNackWordAddress(0);
        d.bench.master.IicReadBuf[0] = 0x99;
        const DdcTransferResult result = d.transfers.Read_Ddc();
        EXPECT_EQ(result.text, "Read Data is Fail");
        EXPECT_EQ(DdcReadWrite::LampColor(result), DdcReadWrite::kLampRed);
        EXPECT_EQ(d.ddc.DdcReadBack[0], 0x99);  // stale
        EXPECT_EQ(d.ddc.DdcReadBack[1], 0xFF);
    }
}

TEST(DdcReadWriteTest, NoDeviceFailsEveryTransferAndLightsRed) {
    DdcBench d;
    for (auto run : {&DdcReadWrite::Write_Ddc_Block, &DdcReadWrite::Write_Ddc_Bytes, &DdcReadWrite::Read_Ddc,
                     &DdcReadWrite::Read_Ddc_Slow}) {
        const DdcTransferResult result = (d.transfers.*run)();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(DdcReadWrite::LampColor(result), DdcReadWrite::kLampRed);
    }
}

// No part on the lines (no monitor attached): each byte is tried once, no
// write cycle is waited for, and the run fails.
TEST(DdcReadWriteTest, ByteWritesWithoutAPartTryEachAddressOnceAndWaitForNothing) {
    DdcBench d;
    const DdcTransferResult result = d.transfers.Write_HDMI_Ddc();
    EXPECT_EQ(result.text, "Write Data is Fail");
    const auto transactions = d.bench.bus.Transactions();
    ASSERT_EQ(transactions.size(), 256u);
    EXPECT_EQ(transactions.front(), "S @A0- 00- 03- P");
    EXPECT_EQ(d.bench.clock.SleptMs(), 0u);
}

TEST(DdcReadWriteTest, HdmiWriteAndReadRoundTripAndVerify) {
    DdcBench d;
    d.UseEeprom();
    EXPECT_TRUE(d.transfers.Write_HDMI_Ddc().ok);
    EXPECT_EQ(d.bench.bus.Transactions().size(), 2u * 256u);
    d.bench.bus.ClearLog();
    const DdcTransferResult read = d.transfers.Read_HDMI_Ddc();
    EXPECT_EQ(read.text, "Read Data is Ok");
    EXPECT_EQ(DdcReadWrite::LampColor(read), DdcReadWrite::kLampBlue);
    EXPECT_EQ(d.bench.bus.Transactions()[5], "S @A0+ 05+ Sr @A1+ r26- P");
    EXPECT_TRUE(d.transfers.Verify_HDMI_Ddc());
    d.ddc.DdcReadBack[255] ^= 1;
    EXPECT_TRUE(d.transfers.Verify_Ddc());
    EXPECT_FALSE(d.transfers.Verify_HDMI_Ddc());
    d.ddc.DdcReadBack[127] ^= 1;
    EXPECT_FALSE(d.transfers.Verify_Ddc());
}

}  // namespace
}  // namespace probe
