// The KSX7310 ISP engine through the pins against the simulated MCU's ISP
// engine: page writes, progress, the two CRCs, the bounded polls and the
// link check.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/McuControlSlave.h"
#include "board/McuIspEngine.h"
#include "isp/image/Checksums.h"
#include "tests/flashwriter/FlashPenBench.h"

namespace {

using board::McuIspEngine;
using flashwriter_test::FlashPenBench;

// Each test gets one bench with the control slave answering at 0x94 and the ISP engine's address
// slave at 0x96. The image is filled with i*7 + (i >> 8), so that no two pages hold the same
// bytes. For example, byte 3 is 0x15 and byte 0x100 is 0x01. A page written to the wrong address
// would therefore show up in the flash comparison.
struct Tongxun7310Test : ::testing::Test {
    // Untraced: the bounded polls run thousands of reads.
    explicit Tongxun7310Test(bool traced = false) : bench(traced) {
        // The constructor body runs after every member is built, so engine already exists when the
        // control slave is given it.
        control.SetIspChip(&engine);
        bench.pins.bus.Attach(0x94, &control);
        bench.pins.bus.Attach(0x96, &engine.AddressSlave());
        for (size_t i = 0; i < pen.KsxImageBuf.Data.size(); ++i)
            pen.KsxImageBuf.Data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        // Clear comes after the wiring and the image fill, so the transactions and trace that each
        // test inspects begin here.
        bench.Clear();
    }
    // The page writes on the bus: [94 94 data...] transactions.
    std::vector<std::string> PageWrites() const {
        std::vector<std::string> pages;
        for (const auto& t : bench.pins.bus.Transactions())
            if (t.rfind("S @94+ 94+", 0) == 0) pages.push_back(t);
        return pages;
    }
    int ReadsOf(uint8_t reg) const {
        // A register read is a write of the register number, a repeated start and a read address
        // of 0x95. For example, reg 0x90 gives "S @94+ 90+ Sr @95+".
        const std::string read = "S @94+ " + platform::HexByte(reg) + "+ Sr @95+";
        int n = 0;
        // Each comparison is a bool, so every matching transaction adds 1.
        for (const auto& t : bench.pins.bus.Transactions()) n += t.rfind(read, 0) == 0;
        return n;
    }
    std::vector<uint8_t> Flash(uint32_t n) { return engine.Flash().Read(0, n); }

    FlashPenBench bench;
    flashwriter::FlashPen& pen = *bench.pen;
    flashwriter::Tongxun7310& ksx = bench.ksx;
    flashwriter_test::RecordedStatusBox& box = bench.statusBox;
    board::I2cBus mcuBus;
    // Members are built in declaration order, so bench and mcuBus exist before control takes
    // bench.pins.bus and mcuBus.
    board::McuControlSlave control{bench.pins.bus, mcuBus};
    McuIspEngine engine{McuIspEngine::Flavour::Ksx7310};
};

// A last address of 0xFFFF gives 256 pages of 256 bytes, which covers all 0x10000 bytes. Each page
// write is "S", "@94+", "94+", 256 data bytes and "P": 260 tokens and so 259 spaces.
TEST_F(Tongxun7310Test, FullBankProgramsAndBothCrcsAgree) {
    pen.KsxLastAddress = 0xFFFF;
    ksx.BuildPageTable(0xFFFF);
    EXPECT_FALSE(pen.KsxIspActive);
    ASSERT_TRUE(ksx.LinkCheck());
    EXPECT_TRUE(pen.KsxIspActive);
    ASSERT_TRUE(ksx.EraseFlash());
    ASSERT_TRUE(ksx.ProgramBank(0));
    const int pc = ksx.CalcCrc();
    const int mcu = ksx.ReadCrc(0);
    EXPECT_EQ(pc, mcu);
    EXPECT_EQ(Flash(0x10000), std::vector<uint8_t>(pen.KsxImageBuf.Data.begin(), pen.KsxImageBuf.Data.end()));
    const auto pages = PageWrites();
    EXPECT_EQ(pages.size(), 256u);
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), ' '), 258 + 1);
    // The two-byte value at 0xA0 is the end of the CRC range, which here is the last address.
    EXPECT_EQ(engine.AddressSlave().Value(0xA0, 2), 0xFFFFu);
    // The entry three from the end of box.shown is the finished progress line, shown before the
    // two CRC lines.
    EXPECT_EQ(box.shown[box.shown.size() - 3], "Erase MCU OK.\r\nProgram BANK 1   100 %\r\n");
    char crcLines[96];
    std::snprintf(crcLines, sizeof crcLines, "Calculate CRC   0x%X\r\nRead CRC         0x%X\r\n", pc, mcu);
    EXPECT_EQ(box.text, std::string("Erase MCU OK.\r\nProgram BANK 1   100 %\r\n") + crcLines);
    EXPECT_FALSE(box.red);
    ksx.LeaveIsp();
    EXPECT_FALSE(engine.InIspMode());
    EXPECT_FALSE(pen.KsxIspActive);
    EXPECT_EQ(bench.pins.bus.ProtocolErrors(), 0);
}

// Pages are (last + 1) / 256 rounded up. For 0x1280, 0x1281 bytes need 19 pages, and a last
// address of 0 still needs one page. Flash is erased each turn because no EraseFlash runs in this
// loop.
TEST_F(Tongxun7310Test, LastAddressSetsPagesAndCrcRange) {
    struct Case {
        int32_t last;
        size_t pages;
        uint32_t rangeEnd;
    };
    for (const auto& c : std::vector<Case>{{0x7FFF, 128, 0x7FFF}, {0x1280, 19, 0x1280}, {0, 1, 0}}) {
        SCOPED_TRACE(c.last);
        bench.Clear();
        engine.Flash().EraseAll();
        ksx.LinkCheck();
        pen.KsxLastAddress = c.last;
        ksx.BuildPageTable(c.last);
        ASSERT_TRUE(ksx.ProgramBank(0));
        EXPECT_EQ(PageWrites().size(), c.pages);
        const int pc = ksx.CalcCrc();
        std::vector<uint8_t> covered(pen.KsxImageBuf.Data.begin(), pen.KsxImageBuf.Data.begin() + c.last + 1);
        EXPECT_EQ(Flash(static_cast<uint32_t>(c.last) + 1), covered);
        // Reference CRC-8 over bytes 0..last: start at 0, take the MSB first, and XOR with 0x07
        // after each shift out of a set top bit. CalcCrc must match it, and so must the CRC the
        // MCU reads back.
        uint8_t crc = 0;
        for (uint8_t b : covered) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        EXPECT_EQ(pc, crc);
        EXPECT_EQ(ksx.ReadCrc(0), pc);
        EXPECT_EQ(engine.AddressSlave().Value(0xA0, 2), c.rangeEnd);
    }
}

// With a last address of 99, bytes 0..99 come from the all-zero image and bytes 100..255 of the
// one page are 0xFF. That gives 156 "FF+" tokens, or 312 'F' characters, and no other token holds
// an F.
TEST_F(Tongxun7310Test, ShortImageFillsItsPageWithFF) {
    pen.KsxImageBuf.Data.fill(0x00);
    ksx.BuildPageTable(99);
    pen.KsxLastAddress = 99;
    ksx.LinkCheck();
    ASSERT_TRUE(ksx.ProgramBank(0));
    const auto pages = PageWrites();
    ASSERT_EQ(pages.size(), 1u);
    // "S @94+ 94+" then 256 data bytes: byte 99 is 00, byte 100 is FF.
    EXPECT_NE(pages[0].find("00+ FF+"), std::string::npos);
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), 'F'), 2 * 156);
}

// Each progress value is i*100/8 rounded half to even, plus 1, shown before page i. For i = 1,
// 12.5 rounds to 12 and gives 13; for i = 3, 37.5 rounds to 38 and gives 39. Bank index 1 is shown
// as "BANK 2", and only the final 100 % line ends in CR LF.
TEST_F(Tongxun7310Test, ProgressRoundsHalvesToEven) {
    pen.KsxLastAddress = 0x7FF;  // 8 pages
    ksx.BuildPageTable(0x7FF);
    box.text = "Erase MCU OK.\r\n";
    ksx.LinkCheck();
    ASSERT_TRUE(ksx.ProgramBank(1));
    const std::string base = "Erase MCU OK.\r\nProgram BANK 2  ";
    std::vector<std::string> expected;
    for (const char* p : {" 1", " 13", " 26", " 39", " 51", " 63", " 76", " 89"}) expected.push_back(base + p + " %");
    expected.push_back(base + " 100 %\r\n");
    EXPECT_EQ(box.shown, expected);
}

TEST_F(Tongxun7310Test, StuckPageEndsWithLinkErrorInRed) {
    pen.KsxLastAddress = 0x3FF;
    ksx.BuildPageTable(0x3FF);
    ksx.LinkCheck();
    // SetReads(-1) keeps the page busy bit set, so the page poll only ends at its bound. Status
    // register 0x90 is then read 5003 times in all.
    engine.pageBusy.SetReads(-1);
    bench.Clear();
    EXPECT_FALSE(ksx.ProgramBank(0));
    EXPECT_EQ(PageWrites().size(), 1u);
    EXPECT_EQ(ReadsOf(0x90), 1 + 5002);
    // The error text follows the first progress value directly, with no line break.
    EXPECT_EQ(box.text, "Program BANK 1   1 %MCU link error");
    EXPECT_TRUE(box.red);
}

// A write the MCU does not take ends its step at once with "MCU link
// error": no page goes where a lost page address would put it, and an erase
// command lost is no "Erase MCU OK." although the busy bit reads clear.
TEST_F(Tongxun7310Test, AWriteNotTakenEndsTheStepWithNothingAfterIt) {
    pen.KsxLastAddress = 0x3FF;
    ksx.BuildPageTable(0x3FF);
    ASSERT_TRUE(ksx.LinkCheck());
    bench.Clear();
    // Leaving out the page-address write at 0x96 once stops ProgramBank before any page data
    // reaches 0x94.
    bench.pins.bus.SetAbsentFor(0x96, 1);
    EXPECT_FALSE(ksx.ProgramBank(0));
    EXPECT_TRUE(PageWrites().empty());
    EXPECT_EQ(box.text, "MCU link error");
    EXPECT_TRUE(box.red);

    box.text.clear();
    bench.Clear();
    // The erase command fails on the bus, so no status poll of 0x90 follows it.
    bench.pins.bus.SetAbsentFor(0x94, 1);
    EXPECT_FALSE(ksx.EraseFlash());
    EXPECT_EQ(box.text, "MCU link error");
    EXPECT_EQ(ReadsOf(0x90), 0);

    // The MCU refuses the erase itself: the flash keeps its bytes and the
    // MCU its ISP mode and bank.
    box.text.clear();
    bench.Clear();
    engine.Flash().Fill(0, std::vector<uint8_t>(16, 0x3C));
    engine.RefuseMassErase(true);
    EXPECT_FALSE(ksx.EraseFlash());
    // The single transaction shows the command byte C0 not acknowledged, and nothing is sent after
    // it.
    EXPECT_EQ(bench.pins.bus.Transactions(), std::vector<std::string>{"S @94+ 90+ C0- P"});
    EXPECT_EQ(box.text, "MCU link error");
    EXPECT_EQ(Flash(16), std::vector<uint8_t>(16, 0x3C));
    EXPECT_TRUE(engine.InIspMode());
    EXPECT_EQ(engine.Select(), 0x40);
    EXPECT_TRUE(pen.KsxIspActive);
}

TEST_F(Tongxun7310Test, EveryOtherPollIsBounded) {
    ksx.LinkCheck();
    bench.Clear();
    // With every busy bit stuck, each poll stops after its bound. The mass-erase poll makes 1 +
    // 15000 reads of 0x90.
    engine.massEraseBusy.SetReads(-1);
    EXPECT_FALSE(ksx.EraseFlash());
    EXPECT_EQ(ReadsOf(0x90), 1 + 15000);
    EXPECT_EQ(box.text, "MCU link error");
    EXPECT_TRUE(box.red);

    engine.massEraseBusy.SetReads(0);
    engine.rangeBusy.SetReads(-1);
    EXPECT_EQ(ksx.ReadCrc(0), -1);
    engine.rangeBusy.SetReads(0);
    engine.engineBusy.SetReads(-1);
    bench.Clear();
    EXPECT_EQ(ksx.ReadCrc(0), -1);
    // When the engine-busy poll of 0xA2 gives up, register 0xA3 is never read and ReadCrc gives
    // -1.
    EXPECT_EQ(ReadsOf(0xA2), 1 + 15000);
    EXPECT_EQ(ReadsOf(0xA3), 0);
}

TEST_F(Tongxun7310Test, LinkCheckWantsItsValueBack) {
    EXPECT_TRUE(ksx.LinkCheck());
    // The second transaction of LinkCheck writes 0x00 to register 0x36. The check then fails when
    // the value read back differs, for example 0x60, or when 0x94 does not answer at all.
    EXPECT_EQ(bench.pins.bus.Transactions()[1], "S @94+ 36+ 00+ P");
    engine.SetSelectReadBack(0x60);
    EXPECT_FALSE(ksx.LinkCheck());
    engine.SetSelectReadBack(std::nullopt);
    bench.pins.bus.SetAbsent(0x94, true);
    EXPECT_FALSE(ksx.LinkCheck());
    // An unanswered read is busy to a poll, and a CRC that cannot be read is -1.
    EXPECT_FALSE(ksx.EraseFlash());
    EXPECT_EQ(ksx.ReadCrc(0), -1);
}

// Same fixture, but the bench records the pin trace as well.
struct TracedTongxun7310Test : Tongxun7310Test {
    TracedTongxun7310Test() : Tongxun7310Test(true) {}
};

// The trace must begin with one bit delay and then a port write starting "W0=". Before the ACK
// read there must be a "W2=" write followed by three bit delays.
TEST_F(TracedTongxun7310Test, PageWriteStartsWithoutRaisingTheLinesAndWaitsThreeHalfBitsForTheAck) {
    pen.KsxPage = 0;
    ksx.BuildPageTable(0);
    bench.Clear();
    EXPECT_EQ(ksx.IicWritePage(2, 3), 0);
    const auto& trace = bench.pins.trace;
    const std::string bit = "w" + std::to_string(bench.pins.timing.BitDelayCount);
    EXPECT_EQ(trace[0], bit);
    EXPECT_EQ(trace[1].substr(0, 3), "W0=");
    const auto read = std::find_if(trace.begin(), trace.end(), [](const std::string& e) { return e[0] == 'R'; });
    ASSERT_NE(read, trace.end());
    EXPECT_EQ(*(read - 1), bit);
    EXPECT_EQ(*(read - 2), bit);
    EXPECT_EQ(*(read - 3), bit);
    EXPECT_EQ((read - 4)->substr(0, 3), "W2=");
    EXPECT_EQ(bench.pins.bus.Transactions(), std::vector<std::string>{"S @94+ 94+ P"});
}

// SumBank keeps a 16-bit sum of the whole buffer, so an all-0xFF bank sums to 0. Replacing one
// 0xFF by 0x01 lowers the sum by 0xFE, which gives 0xFF02.
TEST_F(Tongxun7310Test, BankSums) {
    pen.KsxBank1Buf.Data.fill(0xFF);
    ksx.SumBank(1);
    EXPECT_EQ(pen.KsxBankSum, 0);
    pen.KsxBank2Buf.Data.fill(0xFF);
    pen.KsxBank2Buf.Data[5] = 0x01;
    ksx.SumBank(2);
    EXPECT_EQ(pen.KsxBankSum, 0xFF02);
}

}  // namespace
