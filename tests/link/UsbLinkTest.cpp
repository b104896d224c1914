/*
 * Drives vex::UsbLink against a simulated board whose USB bridge logs every OUT and IN exchange.
 * The tests check the request blocks byte by byte, the data that lands from the simulated scaler
 * and EEPROMs, and the writes that reach its bus. Each test gets a fresh fixture, so the link's
 * sequence byte starts at zero. Further tests cover retries keyed on the echoed sequence byte, the
 * one-shot no-bridge notice, endpoint choice on open, reset and retry, count limits, hot-plug
 * reopening and the bus mutex.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "board/I2cDevice.h"
#include "board/SimBoard.h"
#include "board/UsbBridgeSim.h"
#include "link/LinkHost.h"
#include "link/UsbLink.h"
#include "platform/Clock.h"
#include "tests/support/RecordingLinkHost.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Exchange = board::UsbBridgeSim::Exchange;

// A slave whose every read returns the next count, so each reply of a
// retried read carries other data.
class CountingDevice : public board::I2cDevice {
public:
    bool Begin(bool) override { return true; }
    bool Write(uint8_t) override { return true; }
    // Post-increment on a uint8_t: the first read returns 0, and the count wraps from 255 back to
    // 0.
    uint8_t Read() override { return next_++; }
    // Returns the value the next read will give without consuming it, so a test can predict the
    // data of each try.
    uint8_t Next() const { return next_; }

private:
    uint8_t next_ = 0;
};

// A zeroed block of the given length with bytes set at their indexes.
Bytes Block(long length, std::vector<std::pair<int, uint8_t>> set) {
    Bytes block(length, 0);
    // at() throws on an index at or past the length, so a case with a misplaced byte fails instead
    // of writing outside the block.
    for (auto [index, value] : set) block.at(index) = value;
    return block;
}

// Gives n bytes counting up from first and wrapping modulo 256; for example, Counting(0xF8, 10) is
// F8 to FF, then 00 and 01.
Bytes Counting(uint8_t first, int n) {
    Bytes bytes(n);
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// The exact text the link hands to the host when no bridge is found; tests compare host messages
// against it.
constexpr const char* kNotice = "Sorry,The device has not installed yet";

class UsbLinkTest : public ::testing::Test {
protected:
    // Members are built in declaration order: board exists before bridge binds to its USB bridge,
    // and link, declared last, receives a host, lock, bridge and clock that are already
    // constructed.
    UsbLinkTest() : bridge(board.usbBridge), link(host, busLock, bridge, clock) {}

    std::vector<Exchange> Ins() const {
        std::vector<Exchange> ins;
        for (const auto& e : bridge.Log())
            if (e.in) ins.push_back(e);
        return ins;
    }

    board::SimBoard board;
    board::UsbBridgeSim& bridge;
    testing_support::RecordingLinkHost host;
    vex::BusLock busLock;
    platform::ManualClock clock;
    vex::UsbLink link;
};

TEST_F(UsbLinkTest, SendsEachRequestBlockByteForByte) {
    // Page byte i is i * 3 cut to a byte. It fills the flash block from index 6, after a six-byte
    // header that carries the page address 0x1234 high byte first at indexes 2 and 3, so 6 + 258
    // gives 264.
    Bytes page(258);
    for (int i = 0; i < 258; ++i) page[i] = static_cast<uint8_t>(i * 3);
    Bytes flashBlock = Block(264, {{0, 0x6A}, {1, 0x22}, {2, 0x12}, {3, 0x34}, {5, 0x08}});
    std::copy(page.begin(), page.end(), flashBlock.begin() + 6);
    const Bytes write300(300, 0x5A);
    // 300 is 0x012C, so the write block carries 0x01 and 0x2C at indexes 2 and 3, then 300 payload
    // bytes from index 6, 306 in all.
    Bytes write300Block = Block(306, {{0, 0xA2}, {1, 0x10}, {2, 0x01}, {3, 0x2C}, {4, 0x81}, {5, 0x11}});
    std::fill(write300Block.begin() + 6, write300Block.end(), 0x5A);
    const Bytes shortFlash{1, 2, 3, 4};

    struct Case {
        const char* name;
        std::function<vex::UsbStatus(vex::UsbLink&, uint8_t*)> call;
        // Builds the expected OUT block from the sequence byte the link reports after the call,
        // which the 17-byte read blocks carry at index 16.
        std::function<Bytes(uint8_t sequence)> block;
        long inAsked;  // -1: no reply taken
    };
    // A read of 16 sends a 17-byte block and asks for count + 1 bytes. A register read of 5 or 1
    // sends only the six-byte header, and the read of 1 still asks for 6. Where the count takes
    // two bytes, at indexes 3 and 4, the auto-increment flag sits at index 6. A raw read of 259
    // (0x0103) puts the low byte 0x03 before the high byte 0x01.
    const Case cases[] = {
        {"register read of 16 with auto-increment",
         [](auto& l, auto* d) { return l.UsbRegRead(0x6A, 0x10, 16, true, d); },
         [](uint8_t s) { return Block(17, {{0, 0x6A}, {1, 0x41}, {2, 0x10}, {3, 0xFF}, {4, 16}, {5, 0x07}, {16, s}}); },
         17},
        {"register read of 5 is cut before the sequence byte",
         [](auto& l, auto* d) { return l.UsbRegRead(0x6A, 0x10, 5, false, d); },
         [](uint8_t) { return Bytes{0x6A, 0x41, 0x10, 0x00, 0x05, 0x07}; }, 6},
        {"register read of 1 still carries the whole header",
         [](auto& l, auto* d) { return l.UsbRegRead(0x6A, 0x29, 1, true, d); },
         [](uint8_t) { return Bytes{0x6A, 0x41, 0x29, 0xFF, 0x01, 0x07}; }, 6},
        {"long register read of 256: count high, low",
         [](auto& l, auto* d) { return l.UsbRegReadLong(0x6A, 0x00, 256, true, d); },
         [](uint8_t s) { return Block(17, {{0, 0x6A}, {1, 0x41}, {3, 0x01}, {4, 0x00}, {5, 0x16}, {6, 0xFF}, {16, s}}); },
         257},
        {"long register read without auto-increment",
         [](auto& l, auto* d) { return l.UsbRegReadLong(0x6A, 0x29, 3, false, d); },
         [](uint8_t s) { return Block(17, {{0, 0x6A}, {1, 0x41}, {2, 0x29}, {4, 0x03}, {5, 0x16}, {16, s}}); }, 4},
        {"device chunk read",
         [](auto& l, auto* d) { return l.UsbDevReadChunk(0xA0, 0x20, 16, 0x81, d); },
         [](uint8_t s) { return Block(17, {{0, 0xA0}, {1, 0x20}, {2, 16}, {3, 0x81}, {4, 0x10}, {5, 0x09}, {16, s}}); },
         17},
        {"device read through the MCU",
         [](auto& l, auto* d) { return l.UsbDevReadViaMcu(0x6A, 0x30, 16, true, d); },
         [](uint8_t s) { return Block(17, {{0, 0x6A}, {1, 0x44}, {2, 0x30}, {3, 0xFF}, {4, 16}, {5, 0x07}, {16, s}}); },
         17},
        {"plain read at a sub-address",
         [](auto& l, auto* d) { return l.UsbI2cRead(0xA0, 0x40, 16, true, d); },
         [](uint8_t s) { return Block(17, {{0, 0xA0}, {1, 0x40}, {2, 0x40}, {3, 0xFF}, {4, 16}, {5, 0x04}, {16, s}}); },
         17},
        {"write of 1 byte: count high, low",
         [](auto& l, auto*) { const uint8_t data[] = {0x29}; return l.UsbI2cWrite(0x6A, 0x01, 1, 0x80, data); },
         [](uint8_t) { return Bytes{0x6A, 0x01, 0x00, 0x01, 0x80, 0x11, 0x29}; }, -1},
        {"write of 300 bytes", [&](auto& l, auto*) { return l.UsbI2cWrite(0xA2, 0x10, 300, 0x81, write300.data()); },
         [&](uint8_t) { return write300Block; }, -1},
        {"rate", [](auto& l, auto*) { const uint8_t rate[] = {0x03}; return l.UsbSetRate(1, rate); },
         [](uint8_t) { return Bytes{0x01, 0, 0, 0, 0, 0x15, 0x03}; }, -1},
        {"raw read of 8: length low, high", [](auto& l, auto* d) { return l.UsbRawRead(0xA0, 0x00, 8, d); },
         [](uint8_t) { return Bytes{0xA0, 0x00, 0x08, 0x00, 0x00, 0x17}; }, 9},
        {"raw read of 259", [](auto& l, auto* d) { return l.UsbRawRead(0xA0, 0x80, 259, d); },
         [](uint8_t) { return Bytes{0xA0, 0x80, 0x03, 0x01, 0x00, 0x17}; }, 260},
        {"raw write", [](auto& l, auto*) { const uint8_t raw[] = {0xA0, 0x10, 0x55}; return l.UsbRawWrite(3, raw); },
         [](uint8_t) { return Bytes{0x03, 0, 0, 0, 0, 0x18, 0xA0, 0x10, 0x55}; }, -1},
        {"flash page", [&](auto& l, auto*) { return l.UsbWriteFlashPage(0x6A, 0x22, 0x1234, 258, page.data()); },
         [&](uint8_t) { return flashBlock; }, -1},
        {"short flash page sends only its data",
         [&](auto& l, auto*) { return l.UsbWriteFlashPage(0x6A, 0x22, 0x0001, 4, shortFlash.data()); },
         [](uint8_t) { return Bytes{0x6A, 0x22, 0x00, 0x01, 0x00, 0x08, 1, 2, 3, 4}; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.ClearLog();
        Bytes destination(1024);
        EXPECT_EQ(c.call(link, destination.data()), vex::UsbStatus::Done);
        const auto log = bridge.Log();
        // A write produces one OUT exchange; a read produces an OUT followed by one IN whose
        // requested length must equal inAsked.
        ASSERT_EQ(log.size(), c.inAsked < 0 ? 1u : 2u);
        EXPECT_FALSE(log[0].in);
        EXPECT_EQ(log[0].bytes, c.block(link.Sequence()));
        if (c.inAsked >= 0) {
            EXPECT_TRUE(log[1].in);
            EXPECT_EQ(log[1].asked, c.inAsked);
        }
    }
    // No case may raise a host notice, and the rate case must leave its single byte recorded by
    // the bridge.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(bridge.RateBytes(), Bytes{0x03});
}

TEST_F(UsbLinkTest, ReadsLandFromTheScalerAndTheEeproms) {
    // Scaler page 0 register r holds 255 - r, device EEPROM byte i holds i ^ 0x5A and EDID EEPROM
    // byte i holds i, so every landed byte shows where it came from.
    for (int r = 0; r < 256; ++r) board.scaler.Page(0)[r] = static_cast<uint8_t>(255 - r);
    for (int i = 0; i < 256; ++i) {
        board.deviceEeprom.Data()[i] = static_cast<uint8_t>(i ^ 0x5A);
        board.edidEeprom.Data()[i] = static_cast<uint8_t>(i);
    }

    // Scaler registers: one request carries a whole page; register numbers wrap.
    Bytes page(256);
    ASSERT_EQ(link.UsbRegReadLong(0x6A, 0x00, 256, true, page.data()), vex::UsbStatus::Done);
    for (int r = 0; r < 256; ++r) ASSERT_EQ(page[r], 255 - r) << r;
    Bytes regs(16);
    ASSERT_EQ(link.UsbRegRead(0x6A, 0xF8, 16, true, regs.data()), vex::UsbStatus::Done);
    // 0xF8 + 8 wraps to register 0x00, so regs[8] is 255.
    EXPECT_EQ(regs[0], 255 - 0xF8);
    EXPECT_EQ(regs[8], 255 - 0x00);
    // Without auto-increment the same register is read each time.
    ASSERT_EQ(link.UsbRegRead(0x6A, 0x29, 3, false, regs.data()), vex::UsbStatus::Done);
    EXPECT_EQ(Bytes(regs.begin(), regs.begin() + 3), Bytes(3, 255 - 0x29));

    // The bridge fetches each register with a debug-slave command and a read at 0x08.
    board.pcBus.ClearLog();
    ASSERT_EQ(link.UsbRegRead(0x6A, 0x10, 1, true, regs.data()), vex::UsbStatus::Done);
    // The byte read back, 0xEF, is 255 - 0x10, the value of register 0x10.
    EXPECT_EQ(board.pcBus.LogText(), "S @6A+ 41+ 10+ P S @6A+ 08+ Sr @6B+ rEF- P");

    // A device behind the MCU: select it, then read through the MCU.
    const uint8_t device[] = {0xA0};
    // Writing 0xA0 at sub-address 0x01 of 0x6A selects the device, so the MCU read of 0x40 + i
    // lands as (0x40 + i) ^ 0x5A.
    ASSERT_EQ(link.UsbI2cWrite(0x6A, 0x01, 1, 0x80, device), vex::UsbStatus::Done);
    Bytes behind(16);
    ASSERT_EQ(link.UsbDevReadViaMcu(0x6A, 0x40, 16, true, behind.data()), vex::UsbStatus::Done);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(behind[i], (0x40 + i) ^ 0x5A) << i;

    // Devices on the PC's bus.
    Bytes direct(260);
    ASSERT_EQ(link.UsbI2cRead(0xA0, 0x30, 16, true, direct.data()), vex::UsbStatus::Done);
    EXPECT_EQ(Bytes(direct.begin(), direct.begin() + 16), Counting(0x30, 16));
    // A raw read of 8 lands nine bytes counting from 0x10, which is why direct is larger than any
    // count asked for here.
    ASSERT_EQ(link.UsbRawRead(0xA0, 0x10, 8, direct.data()), vex::UsbStatus::Done);
    EXPECT_EQ(Bytes(direct.begin(), direct.begin() + 9), Counting(0x10, 9));
    // The requests up to here have slept 100 ms in all on the manual clock.
    EXPECT_EQ(clock.SleptMs(), 100u);

    uint8_t one[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // A one-byte device read must write only its byte: the 0xEE sentinel after it stays.
    ASSERT_EQ(link.UsbDevRead(0xA0, 0x90, 1, one), vex::UsbStatus::Done);
    EXPECT_EQ(one[0], 0x90);
    EXPECT_EQ(one[1], 0xEE);

    // A full 256-byte read from 0xF8 wraps: byte i is the byte of offset 0xF8 + i.
    Bytes all(256);
    bridge.ClearLog();
    ASSERT_EQ(link.UsbDevRead(0xA0, 0xF8, 256, all.data()), vex::UsbStatus::Done);
    EXPECT_EQ(all, Counting(0xF8, 256));
    // The 256 bytes arrive through 16 OUT blocks of 16 bytes each, continuing past 0xFF to 0x00
    // through 0xF7.
    EXPECT_EQ(bridge.OutBlocks().size(), 16u);
}

TEST_F(UsbLinkTest, WritesReachTheBus) {
    // A scaler register write through the debug slave.
    const uint8_t reg[] = {0x31};
    const uint8_t value[] = {0x7C};
    // The first write sets register 0x31 at sub-address 0x01, and the second writes the value at
    // sub-address 0x00.
    ASSERT_EQ(link.UsbI2cWrite(0x6A, 0x01, 1, 0x80, reg), vex::UsbStatus::Done);
    ASSERT_EQ(link.UsbI2cWrite(0x6A, 0x00, 1, 0x80, value), vex::UsbStatus::Done);
    EXPECT_EQ(board.scaler.Get(0x31), 0x7C);

    const uint8_t data[] = {0x11, 0x22, 0x33};
    ASSERT_EQ(link.UsbI2cWrite(0xA2, 0x08, 3, 0x81, data), vex::UsbStatus::Done);
    // The three bytes sent to 0xA2 land in the key EEPROM at offsets 8 to 10.
    EXPECT_EQ(Bytes(board.keyEeprom.Data().begin() + 8, board.keyEeprom.Data().begin() + 11), Bytes(data, data + 3));

    const uint8_t raw[] = {0xA0, 0x40, 0x99};
    // A raw write sends its bytes as given: the device address, offset 0x40, then the data byte.
    ASSERT_EQ(link.UsbRawWrite(3, raw), vex::UsbStatus::Done);
    EXPECT_EQ(board.edidEeprom.Data()[0x40], 0x99);
    // Every transaction above was well formed on the simulated bus.
    EXPECT_EQ(board.pcBus.ProtocolErrors(), 0);
}

TEST_F(UsbLinkTest, EchoTestedReadRetriesWithTheSameSequenceAndKeepsTheLastData) {
    CountingDevice counter;
    board.pcBus.Attach(0x50, &counter);
    struct Case {
        int wrongEchoes;
        size_t exchanges;
    };
    // Each case gives the wrong echoes before a good one and the OUT blocks expected. Thirty wrong
    // echoes use up the tries, so the read makes 30 exchanges and fails.
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{30, 30}}) {
        SCOPED_TRACE(c.wrongEchoes);
        bridge.ClearLog();
        bridge.SetWrongEchoTries(c.wrongEchoes);
        const uint8_t before = link.Sequence();
        Bytes data(16);
        const uint8_t first = counter.Next();
        // Thirty wrong echoes: the last try's data stands, and so does the failure.
        EXPECT_EQ(link.UsbI2cRead(0x50, 0x00, 16, true, data.data()),
                  c.wrongEchoes < 30 ? vex::UsbStatus::Done : vex::UsbStatus::Failed);
        // Retries do not move the sequence: one call advances it by exactly one, however many
        // tries it takes.
        EXPECT_EQ(link.Sequence(), static_cast<uint8_t>(before + 1));
        const auto outs = bridge.OutBlocks();
        ASSERT_EQ(outs.size(), c.exchanges);
        for (const auto& out : outs) EXPECT_EQ(out.bytes.at(16), link.Sequence());
        // Each try reads 16 fresh counts, so the kept data is the last try's. With three exchanges
        // it starts at first + 32; with thirty it starts at first + 464, which the cast wraps to
        // first + 0xD0.
        EXPECT_EQ(data, Counting(static_cast<uint8_t>(first + 16 * (c.exchanges - 1)), 16));
    }

    // The plain register read is never retried and keeps the sequence byte;
    // a reply that does not echo it is no register's.
    bridge.ClearLog();
    bridge.SetWrongEchoTries(1);
    const uint8_t before = link.Sequence();
    Bytes regs(16);
    EXPECT_EQ(link.UsbRegRead(0x6A, 0x00, 16, true, regs.data()), vex::UsbStatus::Failed);
    EXPECT_EQ(bridge.OutBlocks().size(), 1u);
    // One exchange only, and the block's index 16 equals the sequence both before and after the
    // call.
    EXPECT_EQ(link.Sequence(), before);
    EXPECT_EQ(bridge.OutBlocks()[0].bytes.at(16), before);
}

TEST_F(UsbLinkTest, SequenceByteWrapsAndGoesOn) {
    Bytes data(16);
    // Starting from zero, 255 successful chunk reads leave the sequence at 0xFF.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(link.UsbDevReadChunk(0xA0, 0x00, 16, 0x81, data.data()), vex::UsbStatus::Done);
    EXPECT_EQ(link.Sequence(), 0xFF);
    // The next two reads wrap to 0x00 and then 0x01. Each block carries the value the sequence
    // holds after its call, so the link advances it before sending.
    for (uint8_t expected : {uint8_t{0x00}, uint8_t{0x01}}) {
        bridge.ClearLog();
        ASSERT_EQ(link.UsbDevReadChunk(0xA0, 0x00, 16, 0x81, data.data()), vex::UsbStatus::Done);
        EXPECT_EQ(link.Sequence(), expected);
        ASSERT_EQ(bridge.OutBlocks().size(), 1u);
        EXPECT_EQ(bridge.OutBlocks()[0].bytes.at(16), expected);
    }
}

TEST_F(UsbLinkTest, ALostReplyFailsItsTryEvenWhenTheSequenceWrappedToZero) {
    Bytes data(16);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(link.UsbDevReadChunk(0xA0, 0x00, 16, 0x81, data.data()), vex::UsbStatus::Done);
    ASSERT_EQ(link.Sequence(), 0xFF);
    for (int i = 0; i < 16; ++i) board.edidEeprom.Data()[i] = static_cast<uint8_t>(0xC0 + i);

    // Sequence 0: the zeroed reply area of a reply that never came would
    // pass for the echo.
    bridge.ClearLog();
    bridge.SetLostReplies(1);
    // Done after two OUT blocks shows that the link told the missing reply apart from a real echo
    // of 0.
    EXPECT_EQ(link.UsbDevReadChunk(0xA0, 0x00, 16, 0x81, data.data()), vex::UsbStatus::Done);
    EXPECT_EQ(link.Sequence(), 0x00);
    EXPECT_EQ(bridge.OutBlocks().size(), 2u) << "the empty reply was tried again";
    // The retry's data comes from EDID bytes 0 to 15, set to 0xC0 + i above.
    EXPECT_EQ(data, Counting(0xC0, 16));

    // No reply in thirty tries: the read fails.
    bridge.SetLostReplies(30);
    // Thirty lost replies use up every try.
    EXPECT_EQ(link.UsbDevReadChunk(0xA0, 0x00, 16, 0x81, data.data()), vex::UsbStatus::Failed);
}

TEST_F(UsbLinkTest, NoBridgeShowsTheNoticeOncePerArmedAction) {
    bridge.SetNoBridge(true);
    Bytes data(16, 0xEE);
    const uint8_t value[] = {1};
    // The first failing request shows the notice and disarms it, so the NoBridge results after it
    // stay silent.
    EXPECT_EQ(link.UsbRegReadLong(0x6A, 0, 16, true, data.data()), vex::UsbStatus::NoBridge);
    EXPECT_EQ(host.messages, std::vector<std::string>{kNotice});
    EXPECT_FALSE(link.NoticeArmed());
    EXPECT_EQ(link.UsbI2cWrite(0x6A, 0x80, 1, 0x80, value), vex::UsbStatus::NoBridge);
    EXPECT_EQ(link.UsbDevRead(0xA0, 0, 16, data.data()), vex::UsbStatus::NoBridge);
    EXPECT_EQ(host.messages.size(), 1u);

    // Re-arming lets exactly one more notice through.
    link.ArmNotice();
    EXPECT_EQ(link.UsbRawRead(0xA0, 0, 8, data.data()), vex::UsbStatus::NoBridge);
    EXPECT_EQ(host.messages.size(), 2u);
    // Without a bridge there is no exchange, no write to the destination, no connection and no
    // sleep.
    EXPECT_EQ(data, Bytes(16, 0xEE));
    EXPECT_TRUE(bridge.Log().empty());
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(clock.SleptMs(), 0u);

    // Once the bridge is there the next request opens it by itself.
    bridge.SetNoBridge(false);
    // With the bridge back, the request connects on its own and shows nothing.
    EXPECT_EQ(link.UsbI2cWrite(0x6A, 0x80, 1, 0x80, value), vex::UsbStatus::Done);
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(UsbLinkTest, EndpointWalkTakesTheLastBulkEndpointOfEachDirection) {
    using E = platform::UsbEndpointInfo;
    // Each info is an endpoint address and a USB transfer type: bit 7 of the address marks IN,
    // type 2 is bulk and type 3 is interrupt.
    const E control{0x00, 0x00};
    struct Case {
        const char* name;
        std::vector<E> endpoints;
        bool opens;
        uint8_t in, out;
    };
    // The walk skips the first entry and keeps the last bulk IN and the last bulk OUT it meets;
    // the open fails when either is missing.
    const Case cases[] = {
        {"bulk 81 and 02, interrupt 83 ignored", {control, {0x81, 2}, {0x02, 2}, {0x83, 3}}, true, 0x81, 0x02},
        {"later bulk endpoints replace earlier", {control, {0x81, 2}, {0x02, 2}, {0x86, 2}, {0x04, 2}}, true, 0x86, 0x04},
        {"no bulk OUT", {control, {0x81, 2}, {0x03, 3}}, false, 0, 0},
        {"no bulk IN", {control, {0x83, 3}, {0x02, 2}}, false, 0, 0},
        {"index 0 is never taken", {{0x81, 2}, {0x02, 2}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.SetEndpoints(c.endpoints);
        bridge.ClearLog();
        EXPECT_EQ(link.UsbOpen(), c.opens);
        EXPECT_EQ(link.Connected(), c.opens);
        if (!c.opens) continue;
        Bytes data(16);
        ASSERT_EQ(link.UsbRegRead(0x6A, 0, 16, true, data.data()), vex::UsbStatus::Done);
        const auto log = bridge.Log();
        ASSERT_EQ(log.size(), 2u);
        // The OUT exchange of a read uses the chosen OUT endpoint, and the IN exchange uses the
        // chosen IN endpoint.
        EXPECT_EQ(log[0].endpoint, c.out);
        EXPECT_EQ(log[1].endpoint, c.in);
        EXPECT_EQ(data[0], board.scaler.Get(0));
    }
    // A direct open shows no notice.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(UsbLinkTest, OpenResetsAndRetriesWhenTheFirstOpenFails) {
    // The first open fails, so UsbOpen resets the bridge once and opens again.
    bridge.SetFailFirstOpen(true);
    EXPECT_TRUE(link.UsbOpen());
    EXPECT_EQ(bridge.Resets(), 1);
    EXPECT_TRUE(link.Connected());

    // A healthy bridge is not reset.
    EXPECT_TRUE(link.UsbOpen());
    EXPECT_EQ(bridge.Resets(), 1);
}

TEST_F(UsbLinkTest, RefusesCountsBeyondTheLimitsWithoutTouchingAnything) {
    struct Case {
        const char* name;
        std::function<vex::UsbStatus(vex::UsbLink&, uint8_t*)> call;
    };
    const Bytes data(600, 0x11);
    // Every count is out of range for its call. Where another test passes a count, the refused one
    // is just above it: raw read 259 passes and 260 is refused; flash page 258 and 259, device
    // read 256 and 257 follow the same pattern.
    const Case cases[] = {
        {"register read 256", [](auto& l, auto* d) { return l.UsbRegRead(0x6A, 0, 256, true, d); }},
        {"register read -1", [](auto& l, auto* d) { return l.UsbRegRead(0x6A, 0, -1, true, d); }},
        {"long read 1024", [](auto& l, auto* d) { return l.UsbRegReadLong(0x6A, 0, 1024, true, d); }},
        {"chunk read 256", [](auto& l, auto* d) { return l.UsbDevReadChunk(0xA0, 0, 256, 0x81, d); }},
        {"read via MCU 256", [](auto& l, auto* d) { return l.UsbDevReadViaMcu(0x6A, 0, 256, true, d); }},
        {"plain read 256", [](auto& l, auto* d) { return l.UsbI2cRead(0xA0, 0, 256, true, d); }},
        {"device read 257", [](auto& l, auto* d) { return l.UsbDevRead(0xA0, 0, 257, d); }},
        {"raw read 260", [](auto& l, auto* d) { return l.UsbRawRead(0xA0, 0, 260, d); }},
        {"write 511", [&](auto& l, auto*) { return l.UsbI2cWrite(0xA0, 0, 511, 0x81, data.data()); }},
        {"rate 256", [&](auto& l, auto*) { return l.UsbSetRate(256, data.data()); }},
        {"raw write 515", [&](auto& l, auto*) { return l.UsbRawWrite(515, data.data()); }},
        {"flash page 259", [&](auto& l, auto*) { return l.UsbWriteFlashPage(0x6A, 0, 0, 259, data.data()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes destination(2048, 0xEE);
        EXPECT_EQ(c.call(link, destination.data()), vex::UsbStatus::Refused);
        // A refused call leaves the 0xEE fill of the destination untouched.
        EXPECT_EQ(destination, Bytes(2048, 0xEE));
    }
    EXPECT_TRUE(bridge.Log().empty());
    // Refusal comes before the sequence byte advances and before any exchange or notice.
    EXPECT_EQ(link.Sequence(), 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(UsbLinkTest, HotPlugReopenReplacesTheKeptConnection) {
    // The handler reopens the link when the bridge reports a device change; after Plug, that
    // reopen restores the connection.
    bridge.SetDeviceChangeHandler([this] { link.UsbOpen(); });
    ASSERT_TRUE(link.UsbOpen());
    bridge.Unplug();
    EXPECT_FALSE(link.Connected());
    Bytes data(16);
    // While unplugged, a request fails with NoBridge and shows the notice once.
    EXPECT_EQ(link.UsbRegRead(0x6A, 0, 16, true, data.data()), vex::UsbStatus::NoBridge);
    EXPECT_EQ(host.messages, std::vector<std::string>{kNotice});

    bridge.Plug();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(link.UsbRegRead(0x6A, 0, 16, true, data.data()), vex::UsbStatus::Done);
    EXPECT_EQ(data[0], board.scaler.Get(0));

    // UsbClose drops the connection that the reopen made.
    link.UsbClose();
    EXPECT_FALSE(link.Connected());
}

TEST_F(UsbLinkTest, RequestWaitsForTheBusMutex) {
    // Holding the bus lock here means the worker's request must block before its first exchange.
    std::unique_lock hold(busLock);
    std::thread worker([this] {
        Bytes data(16);
        link.UsbDevReadChunk(0xA0, 0, 16, 0x81, data.data());
    });
    // After 50 ms with the lock held, nothing may have been logged yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(bridge.Log().empty());
    hold.unlock();
    worker.join();
    // Once the lock is released, the request finishes with its OUT and IN exchanges.
    EXPECT_EQ(bridge.Log().size(), 2u);
}

}  // namespace
