// The burner's I2C master through the printer-port wiring of the simulated
// board: the transfers on EEPROMs as the bus log shows them, the pauses and
// delays on a counter that steps on every read, the other port bits kept,
// and a clock held low.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <numeric>
#include <string>
#include <vector>

#include "board/Eeprom24c.h"
#include "board/I2cBus.h"
#include "board/PrinterPortWiring.h"
#include "burner/idburner/BurnerIic.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"

namespace idburner {
namespace {

// A performance counter that moves one count on every read, with an action
// due at a count. A sleep moves it on by its length and is counted: only
// the polling of a part in its write cycle sleeps, never a delay.
class SteppingClock final : public platform::Clock {
public:
    explicit SteppingClock(int64_t frequency, int64_t start = 0) : frequency_(frequency), now_(start) {}
    uint32_t TickCount() override { return static_cast<uint32_t>(now_ * 1000 / frequency_); }
    int64_t PerformanceCounter() override {
        const int64_t value = now_++;
        if (!firstRead_) firstRead_ = value;
        lastRead_ = value;
        if (due_ && value >= dueAt_) std::exchange(due_, {})();
        return value;
    }
    int64_t PerformanceFrequency() override { return frequency_; }
    void Sleep(uint32_t ms) override {
        sleptMs += ms;
        now_ += frequency_ * ms / 1000;
    }

    int64_t Now() const { return now_; }
    void At(int64_t count, std::function<void()> action) {
        dueAt_ = count;
        due_ = std::move(action);
    }
    // The span between the first and the last read since the last Reset.
    int64_t ReadSpan() const { return firstRead_ ? lastRead_ - *firstRead_ : -1; }
    void ResetReads() { firstRead_.reset(); }
    uint64_t sleptMs = 0;

private:
    int64_t frequency_;
    int64_t now_;
    std::optional<int64_t> firstRead_;
    int64_t lastRead_ = 0;
    int64_t dueAt_ = 0;
    std::function<void()> due_;
};

// Passes every access to the wiring, checks that each write changes only
// the line's bit, and notes the time of every START and STOP the master
// drives.
class CheckedPort final : public platform::PortIo {
public:
    CheckedPort(platform::PortIo& wiring, SteppingClock& clock) : wiring_(wiring), clock_(clock) {}
    void WritePort(uint16_t port, uint8_t value) override {
        ++accesses;
        const bool sclHigh = (control_ & 0x08) != 0;
        const bool sdaHigh = (data_ & 0x80) == 0;
        if (port == IIC::kDataPort) {
            EXPECT_EQ(value & 0x7F, data_ & 0x7F) << "data bits other than 7 changed";
            const bool high = (value & 0x80) == 0;
            if (sclHigh && high != sdaHigh) (high ? stops : starts).push_back(clock_.Now());
            data_ = value;
        } else if (port == IIC::kControlPort) {
            EXPECT_EQ(value & 0xF7, control_ & 0xF7) << "control bits other than 3 changed";
            if ((value & 0x08) != 0 && (control_ & 0x08) == 0 && onSclRise) onSclRise(++sclRises);
            control_ = value;
        } else {
            ADD_FAILURE() << "write to port " << port;
        }
        wiring_.WritePort(port, value);
    }
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        ++accesses;
        return wiring_.ReadPort(port);
    }
    void Preset(uint8_t data, uint8_t control) {
        data_ = data;
        control_ = control;
        wiring_.WritePort(IIC::kDataPort, data);
        wiring_.WritePort(IIC::kControlPort, control);
    }

    int accesses = 0;
    // Runs before the master's write that releases SCL, with its count.
    std::function<void(int rise)> onSclRise;
    int sclRises = 0;
    std::vector<int64_t> starts;
    std::vector<int64_t> stops;

private:
    platform::PortIo& wiring_;
    SteppingClock& clock_;
    uint8_t data_ = 0;
    uint8_t control_ = 0;
};

struct BurnerBench {
    explicit BurnerBench(bool withEeprom = true) : clock(1'000'000) {
        wiring.SetPinProfile(board::PinProfile{0x80, false, 0x08, true, 0x80, true, 0x08, true});
        port.Preset(0x3C, 0x0B);  // free bits set, both lines released
        if (withEeprom) bus.Attach(0xA0, &eeprom);
        bus.ClearLog();
        port.accesses = 0;
    }
    std::vector<std::string> Transactions() const { return bus.Transactions(); }

    board::I2cBus bus;
    board::PrinterPortWiring wiring{bus, 0x378};
    SteppingClock clock;
    CheckedPort port{wiring, clock};
    board::Eeprom24c eeprom{256, 8};
    IIC iic{port, clock};
};

std::vector<uint8_t> Counting(int count, int from = 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(from));
    return bytes;
}

TEST(BurnerIic, DelayUsWaitsTheRoundedCountOfTheCounter) {
    struct Case {
        int64_t frequency;
        int32_t us;
        int64_t counts;
    };
    const Case cases[] = {{10'000'000, 6, 60}, {10'000'000, 6000, 60'000}, {2'500'000, 6, 15}};
    for (const auto& c : cases) {
        // Started just below a 32-bit boundary of the counter.
        SteppingClock clock(c.frequency, 0xFFFFFFF0LL);
        board::I2cBus bus;
        board::PrinterPortWiring wiring(bus);
        IIC iic(wiring, clock);
        iic.DelayUs(c.us);
        EXPECT_EQ(clock.ReadSpan(), c.counts) << c.frequency << " " << c.us;
        EXPECT_EQ(clock.sleptMs, 0u) << "a busy-wait, no sleep";
    }
    SteppingClock clock(10'000'000);
    board::I2cBus bus;
    board::PrinterPortWiring wiring(bus);
    IIC(wiring, clock).DelayUs(0);
    EXPECT_EQ(clock.ReadSpan(), -1) << "no counter read for 0";
}

// Each page: its transaction, the 6 ms pause, then the part addressed until
// it answers (at once, for a part done within the pause).
TEST(BurnerIic, PagesOfEightAtAlignedWordAddressesEachFollowedByTheWriteCycle) {
    BurnerBench bench;
    const auto bytes = Counting(256);
    EXPECT_EQ(bench.iic.PageWrite(0, bytes.data(), 256, 8), 256);
    const auto transactions = bench.Transactions();
    ASSERT_EQ(transactions.size(), 2u * 32u);
    for (size_t k = 0; k < 32; ++k) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "S @A0+ %02X+ %02X+", static_cast<unsigned>(k * 8),
                      static_cast<unsigned>(k * 8));
        EXPECT_EQ(transactions[2 * k].rfind(expected, 0), 0u) << transactions[2 * k];
        EXPECT_EQ(transactions[2 * k + 1], "S @A0+ P");
    }
    EXPECT_EQ(bench.eeprom.Data(), bytes);
    ASSERT_EQ(bench.port.starts.size(), 64u);
    ASSERT_EQ(bench.port.stops.size(), 64u);
    for (size_t k = 0; k < 32; ++k) EXPECT_GE(bench.port.starts[2 * k + 1] - bench.port.stops[2 * k], 6000) << k;
    EXPECT_EQ(bench.clock.sleptMs, 0u);

    // With pages of 256 bytes: one transaction and its poll.
    BurnerBench whole;
    whole.eeprom = board::Eeprom24c(256, 256);
    EXPECT_EQ(whole.iic.PageWrite(0, bytes.data(), 256, 256), 256);
    ASSERT_EQ(whole.Transactions().size(), 2u);
    EXPECT_EQ(whole.eeprom.Data(), bytes);
}

// A part slower than the pause (10 ms a page) is waited out page by page;
// the read right after finds it ready.
TEST(BurnerIic, APartSlowerThanThePauseIsPolledUntilItAnswers) {
    BurnerBench bench;
    bench.eeprom.SetTimedWriteCycle(&bench.clock, 10000);
    const auto bytes = Counting(32);
    EXPECT_EQ(bench.iic.PageWrite(0, bytes.data(), 32, 8), 32);
    EXPECT_EQ(std::vector<uint8_t>(bench.eeprom.Data().begin(), bench.eeprom.Data().begin() + 32), bytes);
    EXPECT_GT(bench.clock.sleptMs, 0u);
    std::vector<uint8_t> read(32);
    EXPECT_EQ(bench.iic.SequentialRead(0, read.data(), 32), 32);
    EXPECT_EQ(read, bytes);
}

TEST(BurnerIic, PageWriteResults) {
    // Count 0 touches no port.
    BurnerBench none;
    EXPECT_EQ(none.iic.PageWrite(5, nullptr, 0, 8), 5);
    EXPECT_EQ(none.port.accesses, 0);

    // A short first page: 3 bytes, then 7.
    BurnerBench shortFirst;
    const auto ten = Counting(10, 0x50);
    EXPECT_EQ(shortFirst.iic.PageWrite(5, ten.data(), 10, 8), 15);
    const auto transactions = shortFirst.Transactions();
    ASSERT_EQ(transactions.size(), 4u);
    EXPECT_EQ(transactions[0], "S @A0+ 05+ 50+ 51+ 52+ P");
    EXPECT_EQ(transactions[2], "S @A0+ 08+ 53+ 54+ 55+ 56+ 57+ 58+ 59+ P");

    // Over 0xFF the block bits select the part at 0xA2.
    BurnerBench blocks;
    board::Eeprom24c second(256, 8);
    blocks.bus.Attach(0xA2, &second);
    const auto four = Counting(4, 1);
    EXPECT_EQ(blocks.iic.PageWrite(0xFE, four.data(), 4, 8), 0x102);
    EXPECT_EQ(blocks.Transactions(), (std::vector<std::string>{"S @A0+ FE+ 01+ 02+ P", "S @A0+ P",
                                                               "S @A2+ 00+ 03+ 04+ P", "S @A2+ P"}));
    EXPECT_EQ(second.Data()[1], 4);

    // Nothing on the bus.
    BurnerBench nobody(false);
    EXPECT_EQ(nobody.iic.PageWrite(0, ten.data(), 10, 8), -1);
    EXPECT_EQ(nobody.Transactions(), std::vector<std::string>{"S @A0- P"});

    // A part that never comes back after the first page: polled to the
    // bound, then the second page's address is refused.
    BurnerBench busy;
    busy.eeprom.SetSilentAfterWrites(1);
    const auto sixteen = Counting(16);
    EXPECT_EQ(busy.iic.PageWrite(0, sixteen.data(), 16, 8), 8);
    const auto polled = busy.Transactions();
    EXPECT_EQ(std::count(polled.begin(), polled.end(), "S @A0- P"), 50 + 1);
    EXPECT_EQ(polled.back(), "S @A0- P");
}

// A part that refuses one data byte.
class RefusingEeprom final : public board::Eeprom24c {
public:
    using Eeprom24c::Eeprom24c;
    bool Write(uint8_t byte) override {
        const bool refuse = written_++ == refuseAt_;
        return Eeprom24c::Write(byte) && !refuse;
    }
    int refuseAt_ = -1;  // the count of bytes written before the refused one

private:
    int written_ = 0;
};

TEST(BurnerIic, ARefusedByteStopsTheTransfer) {
    BurnerBench bench(false);
    RefusingEeprom part(256, 8);
    part.refuseAt_ = 3 * 9 + 1 + 3;  // word address and data of pages 0x00-0x17, then 0x18 to 0x1A
    bench.bus.Attach(0xA0, &part);
    const auto bytes = Counting(64);
    EXPECT_EQ(bench.iic.PageWrite(0, bytes.data(), 64, 8), 0x1B);
    EXPECT_EQ(bench.Transactions().back(), "S @A0+ 18+ 18+ 19+ 1A+ 1B- P");

    // The word address refused on a read.
    BurnerBench read(false);
    RefusingEeprom wordAddress(256, 8);
    wordAddress.refuseAt_ = 0;
    read.bus.Attach(0xA0, &wordAddress);
    std::vector<uint8_t> into(2);
    EXPECT_EQ(read.iic.SequentialRead(126, into.data(), 2), 126);
}

TEST(BurnerIic, SequentialReadAcknowledgesAllButTheLastByte) {
    BurnerBench bench;
    bench.eeprom.Data() = Counting(256, 0x80);
    std::vector<uint8_t> into(128);
    EXPECT_EQ(bench.iic.SequentialRead(0, into.data(), 128), 128);
    EXPECT_EQ(into, Counting(128, 0x80));
    const auto transactions = bench.Transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0].rfind("S @A0+ 00+ Sr @A1+ r80+ r81+ ", 0), 0u) << transactions[0];
    EXPECT_NE(transactions[0].find("rFE+ rFF- P"), std::string::npos) << transactions[0];

    BurnerBench nobody(false);
    EXPECT_EQ(nobody.iic.SequentialRead(0, into.data(), 128), -1);
}

TEST(BurnerIic, AClockHeldLowIsWaitedForAndGivenUpAfterItsBound) {
    BurnerBench stretched;
    stretched.wiring.SetSclHeldLow(true);
    stretched.clock.At(stretched.clock.Now() + 1000, [&] { stretched.wiring.SetSclHeldLow(false); });
    const auto bytes = Counting(8);
    EXPECT_EQ(stretched.iic.PageWrite(0, bytes.data(), 8, 8), 8);
    EXPECT_EQ(stretched.eeprom.Data()[7], 7);
    ASSERT_FALSE(stretched.port.starts.empty());
    EXPECT_GE(stretched.port.starts[0], 1000) << "START waited for the clock";

    // A slave stretching the first clock of the word address (its bit 7,
    // the tenth clock of the transfer) for 3 ms: the master waits and the
    // byte still arrives whole.
    BurnerBench slow;
    int64_t released = 0;
    int64_t nextClockAt = 0;
    slow.port.onSclRise = [&](int rise) {
        if (rise == 10) {
            slow.wiring.SetSclHeldLow(true);
            released = slow.clock.Now() + 3000;
            slow.clock.At(released, [&] { slow.wiring.SetSclHeldLow(false); });
        } else if (rise == 11) {
            nextClockAt = slow.clock.Now();
        }
    };
    EXPECT_EQ(slow.iic.PageWrite(0x10, bytes.data(), 8, 8), 0x18);
    EXPECT_EQ(slow.eeprom.Data()[0x17], 7);
    EXPECT_GE(nextClockAt, released) << "the next clock waited for the stretched one";

    for (bool read : {false, true}) {
        BurnerBench unpowered;
        unpowered.wiring.SetSclHeldLow(true);
        const int64_t before = unpowered.clock.Now();
        std::vector<uint8_t> into(8);
        EXPECT_EQ(read ? unpowered.iic.SequentialRead(0, into.data(), 8) : unpowered.iic.PageWrite(0, bytes.data(), 8, 8),
                  -1);
        // One wait of 25 ms at 1 MHz, then the STOP without another.
        EXPECT_LT(unpowered.clock.Now() - before, 2 * IIC::kSclWaitUs);
        EXPECT_TRUE(unpowered.Transactions().empty());
    }
}

}  // namespace
}  // namespace idburner
