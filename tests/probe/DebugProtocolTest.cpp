#include "probe/DebugCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/Ksx7310DebugModel.h"
#include "board/PlqDebugPort.h"
#include "probe/DebugItemsFile.h"
#include "probe/DebugWindowProtocol.h"
#include "probe/PLQ830Iic2.h"
#include "tests/probe/PinBench.h"

namespace probe {
namespace {

constexpr char kLongDelay[] = "w60";  // one long delay at speed 2

// The runs of two or more long delays in the trace, in order, each with the
// control register's last write before it ("W2=08": SCL high).
struct LongRun {
    int length;
    std::string sclBefore;
};

std::vector<LongRun> LongRuns(const std::vector<std::string>& trace) {
    std::vector<LongRun> runs;
    std::string control;
    for (size_t i = 0; i < trace.size();) {
        if (trace[i] != kLongDelay) {
            if (trace[i].rfind("W2=", 0) == 0) control = trace[i];
            ++i;
            continue;
        }
        size_t end = i;
        while (end < trace.size() && trace[end] == kLongDelay) ++end;
        if (end - i > 1) runs.push_back({static_cast<int>(end - i), control});
        i = end;
    }
    return runs;
}

std::vector<int> Lengths(const std::vector<LongRun>& runs) {
    std::vector<int> lengths;
    for (const auto& run : runs) lengths.push_back(run.length);
    return lengths;
}

// The entries after the last STOP's final port write: what the sequence
// waited once its last transaction was over.
int LongDelaysAtEnd(const std::vector<std::string>& trace) {
    int n = 0;
    for (auto it = trace.rbegin(); it != trace.rend() && (*it)[0] == 'w'; ++it) n += *it == kLongDelay;
    return n;
}

struct KsxBench {
    KsxBench() {
        bench.bus.Detach(0xA0);
        bench.bus.Attach(0xA0, &mcu);
    }
    probe_test::PinBench bench;
    board::Ksx7310DebugModel mcu;
    Ksx7310DebugCommands commands{bench.master};
};

TEST(Ksx7310DebugCommandsTest, StopAndLoopSendTheirFrameThen201LongDelays) {
    KsxBench k;
    k.commands.Stop();
    EXPECT_EQ(k.bench.bus.Transactions(), std::vector<std::string>{"S @A0+ 00+ 99+ P"});
    EXPECT_EQ(Lengths(LongRuns(k.bench.trace)), std::vector<int>{201});
    EXPECT_EQ(LongDelaysAtEnd(k.bench.trace), 201);
    EXPECT_TRUE(k.mcu.InDebugMode());

    k.bench.bus.ClearLog();
    k.bench.trace.clear();
    k.commands.Loop();
    EXPECT_EQ(k.bench.bus.Transactions(), std::vector<std::string>{"S @A0+ 00+ 88+ P"});
    EXPECT_EQ(LongDelaysAtEnd(k.bench.trace), 201);
    EXPECT_FALSE(k.mcu.InDebugMode());
    EXPECT_EQ(k.bench.bus.ProtocolErrors(), 0);
}

TEST(Ksx7310DebugCommandsTest, ReadLatchesTheRegisterWaitsAndReadsTheResultAt0A) {
    KsxBench k;
    k.mcu.SetRegister(1, 0x05, 0x5A);
    EXPECT_EQ(k.commands.ReadRegister(1, 0x05), 0x5A);
    EXPECT_EQ(k.bench.bus.Transactions(),
              (std::vector<std::string>{"S @A0+ 00+ 01+ 00+ 05+ P", "S @A0+ 0A+ Sr @A1+ r5A- P"}));
    // The 201 long delays lie between the command's STOP and the result read.
    EXPECT_EQ(Lengths(LongRuns(k.bench.trace)), std::vector<int>{201});
    EXPECT_EQ(LongDelaysAtEnd(k.bench.trace), 0);
}

TEST(Ksx7310DebugCommandsTest, WriteSetsTheItemsRegister) {
    KsxBench k;
    k.commands.WriteRegister(3, 0x10, 0x3C);
    EXPECT_EQ(k.bench.bus.Transactions(), std::vector<std::string>{"S @A0+ 00+ 03+ 01+ 10+ 3C+ P"});
    EXPECT_EQ(LongDelaysAtEnd(k.bench.trace), 201);
    EXPECT_EQ(k.mcu.Register(3, 0x10), 0x3C);
    EXPECT_EQ(k.mcu.Register(1, 0x10), 0x00);
}

// A read that cannot go through: no device, or a port whose reads fail
// after this many accesses.
struct FailingRead {
    const char* name;
    bool absent;
    std::optional<int> readsFailAfter;
};

// The read buffer still holds an earlier register's value; none of these
// reads may pass it off as this register's.
TEST(Ksx7310DebugCommandsTest, AReadThatFailsGivesNoValue) {
    const FailingRead cases[] = {
        {"no device", true, std::nullopt},
        {"port reads fail from the start", false, 0},
        {"port reads fail in the answer", false, 250},
    };
    for (const auto& c : cases) {
        KsxBench k;
        k.mcu.SetRegister(1, 0x05, 0x5A);
        k.bench.master.IicReadBuf[0] = 0x77;
        k.bench.bus.SetAbsent(0xA0, c.absent);
        k.bench.wiring.SetReadsFailAfter(c.readsFailAfter);
        EXPECT_EQ(k.commands.ReadRegister(1, 0x05), std::nullopt) << c.name;
    }
}

TEST(Ksx7310DebugCommandsTest, APauseShorterThanTheMcuNeedsReadsTheOldLatch) {
    // 201 long delays of 60 us at speed 2 are 12 ms; at speed 0 no time passes.
    for (const int16_t speed : {int16_t{0}, int16_t{2}}) {
        KsxBench k;
        k.bench.timing.IicSpeed = speed;
        k.bench.timing.CalibrateDelay();
        k.mcu.SetProcessingTime(&k.bench.clock, 5000);
        k.mcu.SetRegister(2, 0x00, 0x11);
        k.mcu.SetRegister(2, 0x01, 0x22);
        k.commands.ReadRegister(2, 0x00);
        EXPECT_EQ(k.commands.ReadRegister(2, 0x01), speed == 0 ? uint8_t{0x00} : uint8_t{0x22}) << speed;
    }
}

struct PlqBench {
    PlqBench() { bench.bus.Attach(0x74, &mcu); }
    probe_test::PinBench bench;
    board::PlqDebugPort mcu;
    PLQ830Iic2 port{bench.master};
    PlqDebugCommands commands{bench.master, port};
};

TEST(PlqDebugCommandsTest, StopAndLoopAreOneByteEachThen201LongDelays) {
    PlqBench p;
    p.commands.Stop();
    EXPECT_EQ(p.bench.bus.Transactions(), std::vector<std::string>{"S @74+ 88+ P"});
    EXPECT_EQ(LongDelaysAtEnd(p.bench.trace), 201);
    EXPECT_TRUE(p.mcu.InDebugMode());
    p.bench.bus.ClearLog();
    p.commands.Loop();
    EXPECT_EQ(p.bench.bus.Transactions(), std::vector<std::string>{"S @74+ 80+ P"});
    EXPECT_FALSE(p.mcu.InDebugMode());
}

TEST(PlqDebugCommandsTest, ReadOneByteNamesTargetAndSubAddressThenReadsWithSclHeld) {
    PlqBench p;
    p.mcu.MapReadTarget(0x6A, 0x6E);
    p.mcu.SetRegister(0x6E, 0x10, 0xC3);
    EXPECT_TRUE(p.commands.ReadOneByte(0x6A, 0x10, 1));
    EXPECT_EQ(p.bench.master.IicReadBuf[0], 0xC3);
    EXPECT_EQ(p.bench.bus.Transactions(), (std::vector<std::string>{"S @74+ 6A+ P", "S @74+ 10+ P", "S @75+ rC3- P"}));
    const auto runs = LongRuns(p.bench.trace);
    EXPECT_EQ(Lengths(runs), (std::vector<int>{26, 201, 101}));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].sclBefore, "W2=08");
    EXPECT_TRUE(p.mcu.Idle());
    EXPECT_EQ(p.bench.bus.ProtocolErrors(), 0);
}

TEST(PlqDebugCommandsTest, SingleWriteAndAddSubSingleWritePutTheSameTrafficOnTheBus) {
    std::vector<std::string> traffic[2];
    std::vector<std::string> traces[2];
    for (int which = 0; which < 2; ++which) {
        PlqBench p;
        if (which == 0) {
            p.commands.SingleWrite(0x6E, 0x10, 0x55);
        } else {
            p.commands.AddSubSingleWrite(0x6E, 0x10, 0x55);
        }
        traffic[which] = p.bench.bus.Transactions();
        traces[which] = p.bench.trace;
        EXPECT_EQ(p.mcu.Register(0x6E, 0x10), 0x55);
        EXPECT_EQ(Lengths(LongRuns(p.bench.trace)), (std::vector<int>{101, 101}));
        EXPECT_EQ(LongDelaysAtEnd(p.bench.trace), 0);
    }
    EXPECT_EQ(traffic[0], (std::vector<std::string>{"S @74+ 6E+ P", "S @74+ 10+ P", "S @74+ 55+ P"}));
    EXPECT_EQ(traffic[0], traffic[1]);
    EXPECT_EQ(traces[0], traces[1]);
}

// Without a device the read still clocks in what the line shows (0xFF), and
// a failing port leaves the buffer as it was: neither is a value.
TEST(PlqDebugCommandsTest, AReadWithoutADeviceOrOnAFailingPortFails) {
    const FailingRead cases[] = {
        {"no device", true, std::nullopt},
        {"port reads fail from the start", false, 0},
        {"port reads fail in the answer", false, 170},  // two one-byte writes take 130 accesses
    };
    for (const auto& c : cases) {
        PlqBench p;
        p.mcu.MapReadTarget(0x6A, 0x6E);
        p.mcu.SetRegister(0x6E, 0x10, 0xC3);
        if (c.absent) p.bench.bus.Detach(0x74);
        p.bench.wiring.SetReadsFailAfter(c.readsFailAfter);
        EXPECT_FALSE(p.commands.ReadOneByte(0x6A, 0x10, 1)) << c.name;
    }
}

// A command the MCU does not take says so, and nothing of it is sent after
// its first transfer: no result read after a KSX command, no sub-address,
// value or read after a PLQ target byte.
TEST(DebugCommandsTest, ACommandStopsAtItsFirstTransferNotDelivered) {
    KsxBench k;
    k.bench.bus.SetAbsent(0xA0, true);
    EXPECT_FALSE(k.commands.Stop());
    EXPECT_FALSE(k.commands.Loop());
    EXPECT_FALSE(k.commands.WriteRegister(1, 0x05, 0x5A));
    k.bench.bus.ClearLog();
    EXPECT_EQ(k.commands.ReadRegister(1, 0x05), std::nullopt);
    EXPECT_EQ(k.bench.bus.Transactions().size(), 1u);

    PlqBench p;
    p.bench.bus.SetAbsent(0x74, true);
    EXPECT_FALSE(p.commands.Stop());
    EXPECT_FALSE(p.commands.Loop());
    for (const bool read : {false, true}) {
        p.bench.bus.ClearLog();
        EXPECT_FALSE(read ? p.commands.ReadOneByte(0x6A, 0x10, 1) : p.commands.SingleWrite(0x6E, 0x10, 0x55));
        EXPECT_EQ(p.bench.bus.Transactions(), std::vector<std::string>{"S @74- 6" + std::string(read ? "A" : "E") + "- P"})
            << read;
    }
}

TEST(DebugWindowProtocolTest, RangesAreCutToTheLastSubAddress) {
    DebugItemTables items;
    items.KsxDebugItemLast = 2;
    items.KsxDebugItems[0] = {"a", 0, 0, 255};
    items.KsxDebugItems[1] = {"b", 0, 0xF0, 31};
    items.KsxDebugItems[2] = {"c", 0, 300, 3};
    probe_test::PinBench bench;
    KsxWindowProtocol protocol(items, bench.master);
    const struct {
        int item;
        int last;
    } cases[] = {{0, 255}, {1, 15}, {2, -1}, {3, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(protocol.Range(c.item).lastIndex, c.last) << c.item;
    EXPECT_EQ(protocol.ItemNames(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace probe
