// The simulated ISP chips driven as the ISP windows drive them: through the
// printer-port pins and through the USB bridge's request blocks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/SimBoard.h"
#include "link/BusLock.h"
#include "link/LptI2cMaster.h"
#include "link/Pacer.h"
#include "link/UsbLink.h"
#include "platform/Clock.h"
#include "tests/support/RecordingLinkHost.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Target = board::SimBoard::IspTarget;

// Each parameterized test below runs once with each value, and IspWire picks its link path from
// it.
enum class Transport { PrinterPort, UsbBridge };

// The three transfers of the ISP protocols on one transport.
class IspWire {
public:
    // Members are constructed in declaration order, so host_, busLock_, pacer_ and clock_ exist
    // before lpt_ and usb_ bind to them; both masters share one BusLock over the same board.
    IspWire(Transport transport, board::SimBoard& board)
        : transport_(transport), board_(board), lpt_(board.printerPort, pacer_, busLock_),
          usb_(host_, busLock_, board.usbBridge, clock_) {}

    // On the printer port the slave and register go as the first two raw bytes: Write(0x94, 0x6F,
    // {0x80}) sends 94 6F 80. Over USB they are separate arguments.
    void Write(uint8_t slave, uint8_t reg, const Bytes& data) {
        if (transport_ == Transport::PrinterPort) {
            Bytes bytes{slave, reg};
            bytes.insert(bytes.end(), data.begin(), data.end());
            lpt_.LptWriteBytes(static_cast<int32_t>(bytes.size()), 3, bytes.data());
        } else {
            usb_.UsbI2cWrite(slave, reg, static_cast<int>(data.size()), 0x81, data.data());
        }
    }

    // The buffer starts at zero, so a read that leaves it untouched returns 0. Over USB one read
    // takes 16 registers from reg (see the bridge-counter test) and only the first is kept.
    uint8_t Read(uint8_t slave, uint8_t reg) {
        uint8_t buffer[16] = {};
        if (transport_ == Transport::PrinterPort) lpt_.LptReadBytes(slave, reg, 1, buffer);
        else usb_.UsbI2cRead(slave, reg, 16, true, buffer);
        return buffer[0];
    }

    // Reads until (value AND mask) == want, at most 50 reads; the last value.
    uint8_t Poll(uint8_t slave, uint8_t reg, uint8_t mask, uint8_t want) {
        // The first read comes before the loop, so a value that never matches gets 51 reads. Poll
        // reports no timeout; callers test the returned bits themselves.
        uint8_t value = Read(slave, reg);
        for (int i = 0; i < 50 && (value & mask) != want; ++i) value = Read(slave, reg);
        return value;
    }

    // One page: the page address to the address slave (MCU chips only on the
    // printer port), then the 258-byte record.
    void Page(uint8_t addressSlave, uint8_t page, const Bytes& record, bool addressFirst) {
        // Printer port: an optional address write (register 0x92, page then 0x00), then the record
        // raw, since its first two bytes are slave and register. USB: one request with address
        // page << 8, so page 5 gives 0x0500, which the last test sees on the bus as 96 92 05 00.
        if (transport_ == Transport::PrinterPort) {
            if (addressFirst) Write(addressSlave, 0x92, {page, 0x00});
            lpt_.LptWriteBytes(static_cast<int32_t>(record.size()), 3, record.data());
        } else {
            usb_.UsbWriteFlashPage(addressSlave, 0x92, static_cast<uint16_t>(page << 8),
                                   static_cast<int>(record.size()), record.data());
        }
    }

private:
    Transport transport_;
    board::SimBoard& board_;
    testing_support::RecordingLinkHost host_;
    vex::BusLock busLock_;
    vex::Pacer pacer_{0};
    platform::ManualClock clock_;
    vex::LptI2cMaster lpt_;
    vex::UsbLink usb_;
};

// A record: header bytes, then data on 0xFF.
Bytes Record(uint8_t addressByte, uint8_t port, const std::string& data) {
    // 2 header bytes plus 256 data bytes; data must be at most 256 bytes to fit. Record(0x94,
    // 0x70, "\x22") gives 94 70 22 and then 253 bytes of 0xFF.
    Bytes record(258, 0xFF);
    record[0] = addressByte;
    record[1] = port;
    std::copy(data.begin(), data.end(), record.begin() + 2);
    return record;
}

// Nine bytes that page writes store and that flash reads are compared against.
Bytes Check() { return Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}; }

class IspChipsOverLinkTest : public ::testing::TestWithParam<Transport> {
protected:
    // board is declared before wire, so it exists when IspWire binds its printer port and USB
    // bridge.
    IspChipsOverLinkTest() : wire(GetParam(), board) {}
    // Every test, on either transport, must leave the simulated PC bus free of protocol errors;
    // the log is printed on failure.
    void TearDown() override { EXPECT_EQ(board.pcBus.ProtocolErrors(), 0) << board.pcBus.LogText(); }

    // The serial-flash programmer's steps.
    void EnterUnprotected6690() {
        // Read-modify-write sets bit 7 of 0x6F and keeps the other bits. The protection test shows
        // this alone leaves the flash protected; the status write of 0x02 lifts it.
        const uint8_t mode = wire.Read(0x94, 0x6F);
        wire.Write(0x94, 0x6F, {static_cast<uint8_t>(mode | 0x80)});
        wire.Write(0x94, 0xEA, {0x00});
        StatusWrite6690(0x02);
    }
    void StatusWrite6690(uint8_t status) {
        // The last write differs from the first only in bit 0 of 0x60, and Poll waits for the chip
        // to clear that bit.
        wire.Write(0x94, 0x60, {0x68});
        wire.Write(0x94, 0x61, {0x01});
        wire.Write(0x94, 0x64, {status});
        wire.Write(0x94, 0x60, {0x69});
        wire.Poll(0x94, 0x60, 0x01, 0x00);
    }
    void BlockErase6690(uint8_t bank) {
        // Three address bytes through slave 0x96: bank 3 means flash offset 3 * 65536, as the
        // first test checks.
        wire.Write(0x96, 0x64, {bank, 0x00, 0x00});
        wire.Write(0x94, 0x60, {0xB8});
        wire.Write(0x94, 0x61, {0xD8});
        wire.Write(0x94, 0x60, {0xB9});
        wire.Poll(0x94, 0x60, 0x01, 0x00);
    }
    // ASSERT_EQ in a void helper returns only from the helper; the calling test records the
    // failure and goes on.
    void ProgramPage6690(uint8_t bank, const std::string& data) {
        wire.Write(0x94, 0x6D, {0x02});
        wire.Write(0x94, 0x71, {0xFF});
        wire.Write(0x96, 0x64, {bank, 0x00, 0x00});
        ASSERT_EQ(wire.Poll(0x94, 0x6F, 0x10, 0x10) & 0x10, 0x10);
        wire.Page(0x96, 0, Record(0x94, 0x70, data), false);
        wire.Write(0x94, 0x6F, {0xA0});
        ASSERT_EQ(wire.Poll(0x94, 0x6F, 0x20, 0x00) & 0x20, 0x00);
    }
    // Start and end go to 0x64 and 0x72. Poll waits for bits 2-1 of 0x6F to read 01; if bit 1 is
    // still clear after the polls, -1 is returned instead of the byte at 0x75.
    int ReadCrc6690(uint8_t bank, uint16_t end) {
        wire.Write(0x96, 0x64, {bank, 0x00, 0x00});
        wire.Write(0x96, 0x72, {bank, static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end)});
        const uint8_t mode = wire.Read(0x94, 0x6F);
        wire.Write(0x94, 0x6F, {static_cast<uint8_t>(mode | 0x84)});
        const uint8_t status = wire.Poll(0x94, 0x6F, 0x06, 0x02);
        if ((status & 0x02) == 0) return -1;
        return wire.Read(0x94, 0x75);
    }

    // The MCU ISP engine's steps on the pair c / a.
    void ProgramPageMcu(uint8_t c, uint8_t a, uint8_t select, uint8_t page, const std::string& data) {
        // Select picks the target area and page the 256-byte page: with Ksx7310, select 0x60 and
        // page 2 land at BankBase(1) + 512.
        wire.Write(c, 0x90, {select});
        wire.Page(a, page, Record(c, 0x94, data), true);
        wire.Poll(c, 0x90, 0x10, 0x00);
    }
    // The range runs from 0 to end inclusive: with end 8 the word sum of "123456789" includes the
    // ninth byte, 0x39, giving 0xD509.
    uint16_t RunEngine(uint8_t c, uint8_t a, uint8_t select, uint16_t end, uint8_t command, bool wide) {
        wire.Write(c, 0x90, {select});
        wire.Write(a, 0x92, {0x00, 0x00});
        wire.Write(a, 0xA0, {static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end)});
        wire.Poll(c, 0x90, 0x08, 0x00);
        wire.Write(c, 0xA2, {command});
        wire.Poll(c, 0xA2, 0x80, 0x00);
        const uint8_t low = wire.Read(c, 0xA3);
        // The uint8_t is promoted to int before the shift; the cast keeps 16 bits.
        return wide ? static_cast<uint16_t>(wire.Read(c, 0xA4) << 8 | low) : low;
    }

    board::SimBoard board;
    IspWire wire;
};

// The lambda supplies readable test-name suffixes, PrinterPort and Usb.
INSTANTIATE_TEST_SUITE_P(Transports, IspChipsOverLinkTest,
                         ::testing::Values(Transport::PrinterPort, Transport::UsbBridge),
                         [](const auto& info) { return info.param == Transport::PrinterPort ? "PrinterPort" : "Usb"; });

TEST_P(IspChipsOverLinkTest, SerialFlashTakesAPageAndGivesItsCrc) {
    // Zeros in bank 3 make the later 0xFF after the nine data bytes prove the erase ran.
    board.Isp().Flash().Fill(3 * 65536, Bytes(16, 0x00));  // old data in bank 3
    EnterUnprotected6690();
    BlockErase6690(3);
    ProgramPage6690(3, "123456789");
    auto& flash = board.Isp().Flash();
    EXPECT_EQ(flash.Read(3 * 65536, 10), (Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFF}));
    // Bank 2 still reads 0xFF: erase and program stayed in bank 3.
    EXPECT_EQ(flash.Read(2 * 65536, 1), Bytes{0xFF});
    EXPECT_EQ(ReadCrc6690(3, 8), 0xF4);
}

// Programming without an erase only clears bits, so the result is old AND new: 0x0F & 0x3C = 0x0C
// and 0xF0 & 0x3C = 0x30, while the 0xFF page changes nothing.
TEST_P(IspChipsOverLinkTest, SerialFlashPageWithoutItsEraseShows) {
    board.Isp().Flash().Fill(0, Bytes{0x0F, 0xF0});
    EnterUnprotected6690();
    ProgramPage6690(0, "\xFF\xFF");
    EXPECT_EQ(board.Isp().Flash().Read(0, 3), (Bytes{0x0F, 0xF0, 0xFF}));
    ProgramPage6690(0, "\x3C\x3C");
    EXPECT_EQ(board.Isp().Flash().Read(0, 2), (Bytes{0x0C, 0x30}));
}

// ISP mode without the status write: the erase, the page program and the 0xA0/0xC7/0xA1 sequence
// all leave 0x55 in place.
TEST_P(IspChipsOverLinkTest, ProtectedSerialFlashIgnoresEraseAndProgram) {
    board.Isp().Flash().Fill(0, Bytes{0x55});
    const uint8_t mode = wire.Read(0x94, 0x6F);
    wire.Write(0x94, 0x6F, {static_cast<uint8_t>(mode | 0x80)});  // ISP mode, still protected
    ASSERT_TRUE(board.SerialFlashIsp()->Protected());
    BlockErase6690(0);
    ProgramPage6690(0, "\x01");
    wire.Write(0x94, 0x60, {0xA0});
    wire.Write(0x94, 0x61, {0xC7});
    wire.Write(0x94, 0x60, {0xA1});
    EXPECT_EQ(board.Isp().Flash().Read(0, 1), Bytes{0x55});

    StatusWrite6690(0x1C);  // any of bits 4-2 protects
    ProgramPage6690(0, "\x01");
    EXPECT_EQ(board.Isp().Flash().Read(0, 1), Bytes{0x55});
    StatusWrite6690(0x02);
    ProgramPage6690(0, "\x01");
    EXPECT_EQ(board.Isp().Flash().Read(0, 1), Bytes{0x01});
}

// The page opcode 0x02 stores nothing here; opcode 0xAF with the 0xC0 and 0xE0 mode writes does
// store, though this Poll's result is left unchecked.
TEST_P(IspChipsOverLinkTest, SstFlashTakesOnlyItsAutoIncrementOpcode) {
    board.SetIspTarget(Target::Ksx6690, 1);
    const uint8_t mode = wire.Read(0x94, 0x6F);
    wire.Write(0x94, 0x6F, {static_cast<uint8_t>(mode | 0x80)});
    StatusWrite6690(0x00);
    ProgramPage6690(0, "\x11");  // page opcode 0x02: not this flash's
    EXPECT_EQ(board.Isp().Flash().Read(0, 1), Bytes{0xFF});

    wire.Write(0x94, 0x6D, {0xAF});
    wire.Write(0x94, 0x6F, {0xC0});
    wire.Write(0x96, 0x64, {0x00, 0x00, 0x00});
    wire.Poll(0x94, 0x6F, 0x10, 0x10);
    wire.Page(0x96, 0, Record(0x94, 0x70, "\x22"), false);
    wire.Write(0x94, 0x6F, {0xE0});
    EXPECT_EQ(board.Isp().Flash().Read(0, 1), Bytes{0x22});
}

// Writing 0x40 to 0x90 enters ISP mode, and the register reads back exactly 0x40. Page 0 with
// select 0x40 lands at flash offset 0.
TEST_P(IspChipsOverLinkTest, Ksx7310TakesAPageAndGivesItsCheckValues) {
    board.SetIspTarget(Target::Ksx7310);
    wire.Write(0x94, 0x90, {0x40});
    wire.Write(0x94, 0x36, {0x00});
    EXPECT_EQ(wire.Read(0x94, 0x90), 0x40);
    ProgramPageMcu(0x94, 0x96, 0x40, 0, "123456789");
    ProgramPageMcu(0x94, 0x96, 0x60, 2, "123456789");
    auto* chip = board.McuIsp();
    EXPECT_EQ(chip->Flash().Read(0, 10), (Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFF}));
    EXPECT_EQ(chip->Flash().Read(chip->BankBase(1) + 512, 9), Check());
    // Command 0x80 gives the one-byte value, the same 0xF4 the serial flash returns for these nine
    // bytes.
    EXPECT_EQ(RunEngine(0x94, 0x96, 0x40, 8, 0x80, false), 0xF4);

    // The byte sums are latched as ISP mode is entered again.
    board.McuIsp()->SetExtendSumLength(1024);
    // Clearing and setting 0x90 re-enters ISP mode, which latches the sums.
    wire.Write(0x94, 0x90, {0x00});
    wire.Write(0x94, 0x90, {0x40});
    // "123456789" sums to 0x1DD, and each other byte of the 65536-byte bank is 0xFF; the cast
    // keeps 16 bits. The 1024-byte extend area follows the same formula.
    const uint16_t bank0 = static_cast<uint16_t>(0x1DD + (65536 - 9) * 0xFF);
    EXPECT_EQ(wire.Read(0x94, 0xA0) << 8 | wire.Read(0x94, 0xA1), bank0);
    const uint16_t extend = static_cast<uint16_t>(0x1DD + (1024 - 9) * 0xFF);
    EXPECT_EQ(wire.Read(0x94, 0x92) << 8 | wire.Read(0x94, 0x93), extend);
}

// Only bit 6 of 0x90 is checked here. Select 0x44 with page 0 lands at 65536, unlike Ksx7310's
// select 0x40 at 0.
TEST_P(IspChipsOverLinkTest, Ksx7320TakesAPageAndGivesItsCheckValues) {
    board.SetIspTarget(Target::Ksx7320);
    wire.Write(0x94, 0x90, {0x40});
    wire.Write(0x94, 0x36, {0x00});
    EXPECT_EQ(wire.Read(0x94, 0x90) & 0x40, 0x40);
    ProgramPageMcu(0x94, 0x96, 0x44, 0, "123456789");
    EXPECT_EQ(board.McuIsp()->Flash().Read(65536, 9), Check());
    EXPECT_EQ(RunEngine(0x94, 0x96, 0x44, 8, 0xB0, true), 0x31C3);
    // Word sum of "123456789": 0x3231 + 0x3433 + 0x3635 + 0x3837 + 0x39.
    EXPECT_EQ(RunEngine(0x94, 0x96, 0x44, 8, 0x90, true), 0xD509);

    // The second chip of the two-chip writer, apart from the first.
    wire.Write(0x90, 0x90, {0x40});
    // The second chip uses c = 0x90 and a = 0x92. The first chip's offset 0 staying 0xFF shows the
    // page went to the second chip only.
    ProgramPageMcu(0x90, 0x92, 0x40, 0, "123456789");
    EXPECT_EQ(board.SecondMcuIsp()->Flash().Read(0, 9), Check());
    EXPECT_EQ(RunEngine(0x90, 0x92, 0x40, 8, 0xA0, true), 0x31C3);
    EXPECT_EQ(board.McuIsp()->Flash().Read(0, 1), Bytes{0xFF});

    // Writing 0x02 to 0x39 takes the first chip out of ISP mode.
    wire.Write(0x94, 0x39, {0x02});
    EXPECT_FALSE(board.McuIsp()->InIspMode());
}

TEST_P(IspChipsOverLinkTest, ABridgeReadMovesOnlyItsFirstRegistersCounter) {
    board.SetIspTarget(Target::Ksx7320);
    auto* chip = board.McuIsp();
    wire.Write(0x94, 0x90, {0x40});
    // SetReads(2): the busy bits below read set twice, then clear on the third read.
    chip->pageEraseBusy.SetReads(2);
    chip->engineBusy.SetReads(2);
    wire.Write(0x94, 0x91, {0x80});
    wire.Write(0x94, 0xA2, {0xA0});
    // Over USB this read takes 16 registers, 0x91 to 0xA0, and 0xA2 is not among them.
    EXPECT_EQ(wire.Read(0x94, 0x91) & 0x80, 0x80);
    EXPECT_EQ(wire.Read(0x94, 0x91) & 0x80, 0x80);
    EXPECT_EQ(wire.Read(0x94, 0x91) & 0x80, 0x00);
    // 16 registers from 0x92 run over 0xA2 three times in all: its count has not moved.
    EXPECT_EQ(wire.Read(0x94, 0xA2), 0x80);
    EXPECT_EQ(wire.Read(0x94, 0xA2), 0x80);
    EXPECT_EQ(wire.Read(0x94, 0xA2), 0x00);
}

// USB only: one page request becomes two bus transactions, the address write and then the record.
// Page 5 lands at 5 * 256.
TEST(IspChipsOverUsbTest, APageRequestIsTheAddressWriteThenTheRecord) {
    board::SimBoard board;
    board.SetIspTarget(Target::Ksx7310);
    IspWire wire(Transport::UsbBridge, board);
    wire.Write(0x94, 0x90, {0x40});
    // The log is cleared after ISP entry, so only the page's transactions are counted.
    board.pcBus.ClearLog();
    wire.Page(0x96, 0x05, Record(0x94, 0x94, "\x12"), true);
    const auto transactions = board.pcBus.Transactions();
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0], "S @96+ 92+ 05+ 00+ P");
    // 18 characters cover the first four bytes of the record's transaction.
    EXPECT_EQ(transactions[1].substr(0, 18), "S @94+ 94+ 12+ FF+");
    EXPECT_EQ(board.McuIsp()->Flash().Read(5 * 256, 2), (Bytes{0x12, 0xFF}));
}

}  // namespace
