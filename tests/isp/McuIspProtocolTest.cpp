// The KSX7310 and KSX7320 units against the simulated chips, over the
// printer port and the USB bridge: what reaches the bus, what the chip's
// flash holds, the checks and the run log.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/FlashCheckCodes.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "tests/isp/McuIspFixture.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/LinkNames.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::IntelHexOf;
// Hex(value, digits) gives upper-case hex padded to the given width, such as Hex(0x94, 2) giving
// "94".
const auto Hex = testing_support::UpperHex;
using Target = board::SimBoard::IspTarget;
using testing_support::McuIspFixture;
using testing_support::kPort;
using testing_support::kUsb;

// The i/251 term shifts the byte sequence by one every 251 bytes; because 7*256 is a multiple of
// 256, without it bytes 256 apart would be equal. The seed makes each bank and link use different
// data.
Bytes Pattern(size_t n, unsigned seed) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

std::string BytesText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes to a slave in the bus log as "reg:value ..." (reads left out).
std::vector<std::string> WritesTo(const std::vector<std::string>& transactions, uint8_t slave) {
    // Matches transactions that start with a write to the slave; the address is followed by "+"
    // for its acknowledge.
    const std::string head = "S @" + Hex(slave, 2) + "+ ";
    std::vector<std::string> writes;
    for (const auto& t : transactions) {
        // Transactions that contain a repeated start ("Sr") are reads and are skipped here.
        if (t.rfind(head, 0) != 0 || t.find("Sr") != std::string::npos) continue;
        // "91+ 80+ P" -> "91:80"
        std::istringstream tokens(t.substr(head.size()));
        std::string token, line;
        // The first token is the register, the second follows ":" and any later ones follow a
        // space. Each keeps only its first two characters, which drops the acknowledge mark, and
        // the loop stops at "P".
        for (int i = 0; tokens >> token && token != "P"; ++i) line.append(i == 0 ? "" : i == 1 ? ":" : " ").append(token, 0, 2);
        writes.push_back(line);
    }
    return writes;
}

// Reads of one register of a slave in the bus log.
int ReadsOf(const std::vector<std::string>& transactions, uint8_t slave, uint8_t reg) {
    // A read is a write of the register address followed by a repeated start, so the prefix up to
    // "Sr" identifies reads of that register.
    const std::string head = "S @" + Hex(slave, 2) + "+ " + Hex(reg, 2) + "+ Sr";
    int reads = 0;
    for (const auto& t : transactions) reads += t.rfind(head, 0) == 0;
    return reads;
}

class McuIspProtocolTest : public ::testing::Test, public McuIspFixture {
protected:
    // The 7310 is the default target; cases that need the 7320 switch with UseTarget.
    McuIspProtocolTest() {
        board.SetIspTarget(Target::Ksx7310);
        app.Shown(unit7310.RunLog());
        app.Shown(unit7320.RunLog());
    }

    void UseTarget(Target target) { board.SetIspTarget(target); }
    std::string File(const std::string& name, const std::string& bytes) {
        const auto path = folder.path() / name;
        testing_support::WriteBytes(path, bytes);
        return path.string();
    }
    std::vector<std::string> Transactions() { return board.pcBus.Transactions(); }

    // The window's choices, handed to both units; a fresh start of a case.
    void Choose() {
        unit7310.SetChoices(choices);
        unit7320.SetChoices(choices);
    }
    // Resets choices to defaults, hands them to both units and starts both run logs again.
    void Fresh() {
        choices = {};
        Choose();
        unit7310.RunLog().Begin();
        unit7320.RunLog().Begin();
    }

    vex::Ksx7310Unit unit7310{app.Services()};
    vex::Ksx7320Unit unit7320{app.Services()};
    vex::McuIspChoices choices;
};

TEST_F(McuIspProtocolTest, ProgramsAndVerifiesEveryBankUnderBothErasesOnBothLinks) {
    struct Case {
        Target target;
        int bank;
        int link;
        int erase;  // 0 mass, 1 page
        // By default the control slave is 0x94 on the first chip. The two extra cases use 0x90,
        // which addresses the second chip.
        uint8_t control = 0x94;
    };
    std::vector<Case> cases;
    for (const int link : {kPort, kUsb})
        for (const int erase : {0, 1}) {
            for (const int bank : {0, 1}) cases.push_back({Target::Ksx7310, bank, link, erase});
            for (const int bank : {0, 1, 2}) cases.push_back({Target::Ksx7320, bank, link, erase});
        }
    // These cases check that setting Slaves to the 0x90 pair moves the whole run to SecondMcuIsp.
    cases.push_back({Target::Ksx7320, 1, kPort, 0, 0x90});
    cases.push_back({Target::Ksx7320, 2, kUsb, 1, 0x90});

    for (const auto& c : cases) {
        const bool is7310 = c.target == Target::Ksx7310;
        SCOPED_TRACE((is7310 ? "7310 bank " : "7320 bank ") + std::to_string(c.bank) + " link " +
                     std::to_string(c.link) + " erase " + std::to_string(c.erase) + " at " + Hex(c.control, 2));
        UseTarget(c.target);
        board::McuIspEngine& chip = c.control == 0x94 ? *board.McuIsp() : *board.SecondMcuIsp();
        // Filling flash with 0x5A first means a byte that was not erased or programmed fails the
        // flash comparison.
        chip.Flash().Fill(0, Bytes(chip.Flash().Size(), 0x5A));  // old firmware everywhere
        const bool extend = c.bank == chip.ExtendBank();
        // The extend bank gets a 20000-byte HEX file and the other banks get a full 64 KB binary.
        const Bytes file = Pattern(extend ? 20000 : 65536, static_cast<unsigned>(c.bank * 3 + c.link));
        Fresh();
        choices.pageErase = c.erase == 1;
        Choose();
        const std::string path = extend ? File("extend.hex", IntelHexOf(file)) : File("bank.bin", BytesText(file));
        if (is7310) unit7310.SetBankPath(c.bank, path);
        else unit7320.SetBankPath(c.bank, path);
        app.linkChoice = c.link;
        app.hints.clear();

        std::vector<std::string> lines;
        int32_t chipCrc = 0, chipSum = 0, pcCrc = 0, pcSum = 0;
        Bytes expected = file;
        if (is7310) {
            auto& unit = unit7310;
            unit.RunLog().SetLine(0);
            // Under mass erase, an extend load returns 32768, the fixed size for the extend bank;
            // otherwise it returns the file size.
            ASSERT_EQ(unit.IspLoadFile7310(c.bank), extend && c.erase == 0 ? 32768u : file.size());
            unit.IspBuildPages7310(unit.TrueSize());
            pcCrc = unit.IspCalcCrc7310(c.bank);
            pcSum = unit.BankSum(c.bank);
            // The simulated 7310 is told the true size so that its sum of the extend bank covers
            // the same length as the PC's.
            chip.SetExtendSumLength(unit.TrueSize());
            EXPECT_TRUE(unit.IspCheckLink7310());
            EXPECT_TRUE(unit.IspEraseMcu7310());
            EXPECT_TRUE(unit.IspProgramBank7310(c.bank));
            chipCrc = unit.IspReadCrc7310(c.bank);
            chipSum = unit.IspReadChecksum7310(c.bank);
            // Past the file, flash must read 0xFF up to the true size, which shows that the old
            // 0x5A bytes were erased.
            expected.resize(unit.TrueSize(), 0xFF);
            // Bank 0's program line has two spaces before the percentage and bank 1's has one; the
            // checksum line numbers banks from 1.
            lines = {"Calculate CRC Bank" + std::to_string(c.bank) + " 0x" + Hex(pcCrc, 2),
                     c.erase ? "Page Erase MCU OK." : "Mass Erase MCU OK.",
                     c.bank == 0 ? "Program BANK 0  100 %" : "Program BANK 1 100 %",
                     "Read CRC Bank" + std::to_string(c.bank) + " 0x" + Hex(pcCrc, 2),
                     "Read Checksum Bank" + std::to_string(c.bank + 1) + " 0x" + Hex(pcSum, 4)};
        } else {
            auto& unit = unit7320;
            unit.RunLog().SetLine(0);
            // The pair is the control slave and the slave two above it, which the 7320 is
            // addressed through.
            unit.Slaves = {c.control, static_cast<uint8_t>(c.control + 2)};
            ASSERT_EQ(unit.IspLoadFile7320(c.bank), extend && c.erase == 0 ? 32768u : file.size());
            unit.IspBuildPages7320(unit.TrueSize());
            pcCrc = unit.IspCalcCrc7320();
            pcSum = unit.BankSum(c.bank);
            EXPECT_TRUE(unit.IspCheckLink7320());
            EXPECT_TRUE(unit.IspEraseMcu7320());
            EXPECT_TRUE(unit.IspProgramBank7320(c.bank));
            chipCrc = unit.IspReadCrc7320(c.bank);
            chipSum = unit.IspReadChecksum7320(c.bank);
            expected.resize(unit.TrueSize(), 0xFF);
            lines = {"Calculate CRC   0x" + Hex(pcCrc, 4)};
            // Page erase logs one line per bank, three in all, even though only one bank is
            // programmed; mass erase logs a single line.
            if (c.erase) lines.insert(lines.end(), {"Page Erase Bank0 OK.", "Page Erase Bank1 OK.", "Page Erase Bank2 OK."});
            else lines.push_back("Mass Erase MCU OK.");
            lines.insert(lines.end(), {"Program Bank" + std::to_string(c.bank) + " 100 %",
                                       "Read CRC         0x" + Hex(pcCrc, 4), "Read CkSum         0x" + Hex(pcSum, 4)});
        }
        EXPECT_EQ(chip.Flash().Read(chip.BankBase(c.bank), static_cast<uint32_t>(expected.size())), expected);
        EXPECT_EQ(chipCrc, pcCrc);
        EXPECT_EQ(chipSum, pcSum);
        EXPECT_EQ(testing_support::LinesOf(is7310 ? static_cast<vex::McuIspUnit&>(unit7310) : unit7320), lines);
        EXPECT_EQ(app.hints, std::vector<std::string>{});
    }
}

TEST_F(McuIspProtocolTest, TrueSizeSetsPagesAndRangeEnd) {
    struct Case {
        uint32_t trueSize;
        int pages;
        uint8_t endHigh, endLow;
    };
    // The number of pages is the true size divided by 256 and rounded up. The range end is the
    // true size minus one as high and low bytes, so 257 gives 2 pages and 0x0100, and 32769 gives
    // 129 pages and 0x8000. A true size of 0 programs nothing and its end wraps to 0xFFFF.
    const Case cases[] = {{1, 1, 0x00, 0x00},       {256, 1, 0x00, 0xFF},     {257, 2, 0x01, 0x00},
                          {32769, 129, 0x80, 0x00}, {65536, 256, 0xFF, 0xFF}, {0, 0, 0xFF, 0xFF}};
    app.linkChoice = kUsb;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trueSize);
        UseTarget(Target::Ksx7310);
        auto& chip = *board.McuIsp();
        auto& image = unit7310.BankImage();
        image.Clear();
        // The first trueSize bytes are set to 0x11 so the data can be told apart from the 0xFF
        // padding.
        for (uint32_t i = 0; i < c.trueSize; ++i) image.Data[i] = 0x11;
        unit7310.SetTrueSize(c.trueSize);
        unit7310.IspBuildPages7310(c.trueSize);
        ASSERT_TRUE(unit7310.IspCheckLink7310());
        unit7310.IspProgramBank7310(0);
        EXPECT_EQ(chip.PagesProgrammed(), c.pages);
        unit7310.IspReadCrc7310(0);
        // The range end registers are read after IspReadCrc7310, which is the call that writes
        // them.
        EXPECT_EQ(chip.AddressSlave().Registers()[0xA0], c.endHigh);
        EXPECT_EQ(chip.AddressSlave().Registers()[0xA1], c.endLow);
        if (c.trueSize == 32769) {
            // The last page carries one data byte, then 0xFF.
            const auto& record = unit7310.PageRecordTable().Records[128];
            EXPECT_EQ(record[0], 0x94);
            EXPECT_EQ(record[1], 0x94);
            EXPECT_EQ(record[2], 0x11);
            EXPECT_EQ(Bytes(record.begin() + 3, record.end()), Bytes(255, 0xFF));
            EXPECT_EQ(chip.Flash().Read(32768, 2), (Bytes{0x11, 0xFF}));
        }
    }
    // Writer chip M2's records carry its own control slave.
    unit7320.IspBuildPages7320M2(1);
    EXPECT_EQ(unit7320.PageRecordTable().Records[0][0], 0x90);
    unit7320.Slaves = {0x90, 0x92};
    unit7320.IspBuildPages7320(1);
    EXPECT_EQ(unit7320.PageRecordTable().Records[255][0], 0x90);
}

TEST_F(McuIspProtocolTest, PageEraseSendsEachPageUnderItsSelect) {
    // Builds the expected page writes to register 0x91, each page number with bit 7 set, such as
    // page 5 giving "91:85".
    auto pages = [](int first, int last) {
        std::vector<std::string> writes;
        for (int p = first; p <= last; ++p) writes.push_back("91:" + Hex(static_cast<unsigned>(p | 0x80), 2));
        return writes;
    };
    choices.pageErase = true;
    // With the extend size at "32", the 7310 sends one select 90:40 and then pages 0 to 95 under
    // it.
    choices.extendSizeText = "32";
    Choose();
    ASSERT_TRUE(unit7310.IspEraseMcu7310());
    auto expected = std::vector<std::string>{"90:40"};
    for (const auto& w : pages(0, 95)) expected.push_back(w);
    EXPECT_EQ(WritesTo(Transactions(), 0x94), expected);
    EXPECT_EQ(testing_support::LinesOf(unit7310), std::vector<std::string>{"Page Erase MCU OK."});

    UseTarget(Target::Ksx7320);
    board.pcBus.ClearLog();
    choices.extendSizeIndex = 31;
    Choose();
    ASSERT_TRUE(unit7320.IspEraseMcu7320());
    // The 7320 repeats select 90:40 before pages 64 to 127, then selects 90:42 and erases 32 pages
    // for extend index 31.
    expected = {"90:40"};
    for (const auto& w : pages(0, 63)) expected.push_back(w);
    expected.push_back("90:40");
    for (const auto& w : pages(64, 127)) expected.push_back(w);
    expected.push_back("90:42");
    for (const auto& w : pages(0, 31)) expected.push_back(w);
    EXPECT_EQ(WritesTo(Transactions(), 0x94), expected);
    EXPECT_EQ(testing_support::LinesOf(unit7320), (std::vector<std::string>{"Page Erase Bank0 OK.", "Page Erase Bank1 OK.",
                                                                           "Page Erase Bank2 OK."}));
    EXPECT_EQ(app.hints, std::vector<std::string>{});
}

TEST_F(McuIspProtocolTest, ExtendSizeOutsideOneToThirtyTwoErasesNothing) {
    choices.pageErase = true;
    // Out-of-range, empty, non-numeric, spaced and negative texts are all rejected.
    for (const std::string text : {"33", "0", "", "abc", "1 6", "-1"}) {
        SCOPED_TRACE(text);
        board.pcBus.ClearLog();
        app.hints.clear();
        choices.extendSizeText = text;
        Choose();
        // Both erase and bank 1 programming stop before any bus traffic, and each adds one hint,
        // so two hints are expected per text.
        EXPECT_FALSE(unit7310.IspEraseMcu7310());
        EXPECT_FALSE(unit7310.IspProgramBank7310(1));
        EXPECT_EQ(Transactions(), std::vector<std::string>{});
        EXPECT_EQ(app.hints, (std::vector<std::string>{"Extend bank size must be 1 to 32 KB.",
                                                       "Extend bank size must be 1 to 32 KB."}));
    }
    UseTarget(Target::Ksx7320);
    board.pcBus.ClearLog();
    app.hints.clear();
    // On the 7320 the same limit is checked through the combo index, and -1 is outside it.
    choices.extendSizeIndex = -1;
    Choose();
    EXPECT_FALSE(unit7320.IspEraseMcu7320());
    EXPECT_EQ(Transactions(), std::vector<std::string>{});
    EXPECT_EQ(app.hints, std::vector<std::string>{"Extend bank size must be 1 to 32 KB."});
}

TEST_F(McuIspProtocolTest, StuckBusyBitsGiveUpAtTheirBound) {
    struct Case {
        const char* name;
        // A pointer to member selects which of the chip's busy counters is left stuck for the
        // case.
        board::BusyCounter board::McuIspEngine::*busy;
        int link;
        uint8_t reg;  // the polled register
        int rereads;
    };
    // Page programming gives up after 5002 re-reads and the others after 15000, so each call reads
    // the polled register 1 + rereads times.
    const Case cases[] = {
        {"page program", &board::McuIspEngine::pageBusy, kPort, 0x90, 5002},
        {"mass erase", &board::McuIspEngine::massEraseBusy, kUsb, 0x90, 15000},
        {"page erase", &board::McuIspEngine::pageEraseBusy, kUsb, 0x91, 15000},
        {"range", &board::McuIspEngine::rangeBusy, kUsb, 0x90, 15000},
        {"engine", &board::McuIspEngine::engineBusy, kUsb, 0xA2, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseTarget(Target::Ksx7310);
        auto& chip = *board.McuIsp();
        app.linkChoice = c.link;
        ASSERT_TRUE(unit7310.IspCheckLink7310());
        (chip.*c.busy).SetReads(-1);
        board.pcBus.ClearLog();
        app.hints.clear();
        Fresh();
        unit7310.SetTrueSize(65536);
        unit7310.IspBuildPages7310(65536);
        const std::string name = c.name;
        if (name == "page program") {
            EXPECT_FALSE(unit7310.IspProgramBank7310(0));
            // One page was sent before the stuck busy bit stopped the run.
            EXPECT_EQ(chip.PagesProgrammed(), 1);
            EXPECT_EQ(testing_support::LinesOf(unit7310), std::vector<std::string>{"Program BANK 0  100 %"});
        } else if (name == "range" || name == "engine") {
            EXPECT_EQ(unit7310.IspReadCrc7310(0), -1);
            // Both units talk to the same simulated chip, so two calls time out and both the read
            // count and the hint count double.
            EXPECT_EQ(unit7320.IspReadCrc7320(0), -1);  // the same chip answers both
            EXPECT_EQ(testing_support::LinesOf(unit7310), std::vector<std::string>{});
            EXPECT_EQ(testing_support::LinesOf(unit7320), std::vector<std::string>{});
        } else {
            choices.pageErase = name == "page erase";
            Choose();
            EXPECT_FALSE(unit7310.IspEraseMcu7310());
            // Page erase writes its select and one page before stalling; mass erase writes only
            // its one command.
            EXPECT_EQ(WritesTo(Transactions(), 0x94).size(), name == "page erase" ? 2u : 1u);  // select, one page
        }
        const int calls = name == "range" || name == "engine" ? 2 : 1;
        EXPECT_EQ(ReadsOf(Transactions(), 0x94, c.reg), calls * (1 + c.rereads));
        // Each call that times out gives one "MCU link error" hint.
        EXPECT_EQ(app.hints, std::vector<std::string>(calls, "MCU link error"));
    }
}

TEST_F(McuIspProtocolTest, LinkChecks) {
    struct Case {
        Target target;
        int link;
        std::optional<uint8_t> readBack;  // nothing: the chip's own select
        bool absent;
        bool passes;
    };
    // The 7310 passes only when the chip echoes its own select. The 7320 on the port also accepts
    // 0x44 and 0x60 but not 0x04, and on USB it rejects 0x44. An absent chip fails on both links.
    const Case cases[] = {
        {Target::Ksx7310, kPort, std::nullopt, false, true},  {Target::Ksx7310, kPort, 0x44, false, false},
        {Target::Ksx7310, kPort, 0x60, false, false},         {Target::Ksx7320, kPort, 0x44, false, true},
        {Target::Ksx7320, kPort, 0x60, false, true},          {Target::Ksx7320, kPort, 0x04, false, false},
        {Target::Ksx7310, kUsb, std::nullopt, false, true},   {Target::Ksx7310, kUsb, 0x40, false, false},
        {Target::Ksx7320, kUsb, std::nullopt, false, true},   {Target::Ksx7320, kUsb, 0x44, false, false},
        {Target::Ksx7310, kPort, std::nullopt, true, false},  {Target::Ksx7320, kPort, std::nullopt, true, false},
        {Target::Ksx7310, kUsb, std::nullopt, true, false},   {Target::Ksx7320, kUsb, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        const bool is7310 = c.target == Target::Ksx7310;
        SCOPED_TRACE(std::string(is7310 ? "7310" : "7320") + " link " + std::to_string(c.link) + " read back " +
                     (c.readBack ? Hex(*c.readBack, 2) : "own") + (c.absent ? " absent" : ""));
        UseTarget(c.target);
        board.SetIspAbsent(c.absent);
        board.McuIsp()->SetSelectReadBack(c.readBack);
        board.pcBus.ClearLog();
        app.linkChoice = c.link;
        // The pacer count is taken before the check so only the turns this check asks for are
        // compared.
        const uint64_t turns = pacer.TurnsAsked();
        EXPECT_EQ(is7310 ? unit7310.IspCheckLink7310() : unit7320.IspCheckLink7320(), c.passes);
        if (!c.absent) {
            // USB selects with 90:60 and the port with 90:40; both are followed by 36:00.
            const std::string select = c.link == kUsb ? "90:60" : "90:40";
            EXPECT_EQ(WritesTo(Transactions(), 0x94), (std::vector<std::string>{select, "36:00"}));
            if (c.link == kUsb) {
                // A check over USB asks the pacer for exactly 4,000,000 turns.
                EXPECT_EQ(pacer.TurnsAsked() - turns, 40u * 100000);
            }
        }
    }

    // Writer chip M2: at 0x90 on the port, through 0x94 on USB, whatever the pair.
    board.SetIspAbsent(false);
    UseTarget(Target::Ksx7320);
    board.pcBus.ClearLog();
    app.linkChoice = kPort;
    // On the port, writer chip M2 is reached at 0x90 and the second chip enters ISP mode. On USB,
    // with the 0x90 pair, the first chip enters ISP mode instead.
    EXPECT_TRUE(unit7320.IspCheckLink7320M2());
    EXPECT_TRUE(board.SecondMcuIsp()->InIspMode());
    EXPECT_EQ(WritesTo(Transactions(), 0x90), (std::vector<std::string>{"90:40", "36:00"}));
    app.linkChoice = kUsb;
    unit7320.Slaves = {0x90, 0x92};
    EXPECT_TRUE(unit7320.IspCheckLink7320M2());
    EXPECT_TRUE(board.McuIsp()->InIspMode());
}

TEST_F(McuIspProtocolTest, Ksx7310SumsAreReadAfterALeaveAndANewEntry) {
    struct Case {
        int bank;
        int link;
        uint8_t high;
        uint32_t slept;
        uint64_t turns;
    };
    // Bank 0's sum is read from 0xA0 and 0xA1 over the port, after 2000 ms of sleep. Bank 1's is
    // read from 0x92 and 0x93 over USB, after 2100 ms and with no pacer turns.
    const Case cases[] = {{0, kPort, 0xA0, 2000, 500u * 10000}, {1, kUsb, 0x92, 2100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        UseTarget(Target::Ksx7310);
        auto& chip = *board.McuIsp();
        const Bytes bank = Pattern(chip.BankSize(c.bank), 9);
        chip.Flash().Fill(chip.BankBase(c.bank), bank);
        app.linkChoice = c.link;
        ASSERT_TRUE(unit7310.IspCheckLink7310());
        board.pcBus.ClearLog();
        Fresh();
        // The entry count, sleep time and pacer count are all taken after the check, so only the
        // checksum read is measured.
        const int entries = chip.Entries();
        const uint64_t slept = clock.SleptMs();
        const uint64_t turns = pacer.TurnsAsked();

        const int32_t sum = unit7310.IspReadChecksum7310(c.bank);
        EXPECT_EQ(sum, board::FlashByteSum(bank.data(), bank.size()));
        EXPECT_EQ(chip.Entries(), entries + 1);
        EXPECT_EQ(clock.SleptMs() - slept, c.slept);
        // The printer-port master spins after each write too.
        EXPECT_GE(pacer.TurnsAsked() - turns, c.turns);
        if (c.link == kUsb) {
            EXPECT_EQ(pacer.TurnsAsked() - turns, c.turns);
        }
        const auto t = Transactions();
        // Exactly four transactions are expected: leave with 90:00, re-enter with 90:40, then read
        // the high and the low sum register.
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0], "S @94+ 90+ 00+ P");
        EXPECT_EQ(t[1], "S @94+ 90+ 40+ P");
        EXPECT_EQ(ReadsOf(t, 0x94, c.high), 1);
        EXPECT_EQ(ReadsOf(t, 0x94, c.high + 1), 1);
        EXPECT_EQ(testing_support::LinesOf(unit7310), std::vector<std::string>{"Read Checksum Bank" + std::to_string(c.bank + 1) + " 0x" +
                                                             Hex(static_cast<unsigned>(sum), 4)});
        // After reading the sums the chip is back in ISP mode, so further steps can follow.
        EXPECT_TRUE(chip.InIspMode());
    }
}

TEST_F(McuIspProtocolTest, UsbRequestsCarryEachStepsFlag) {
    // Each write request's [slave, reg, flag] as "slave reg flag".
    auto writeRequests = [this] {
        std::vector<std::string> requests;
        // A USB write request is an outgoing block longer than six bytes with 0x11 at index 5. Its
        // slave is at index 0, its register at 1 and its flag at 4.
        for (const auto& e : board.usbBridge.Log())
            if (!e.in && e.bytes.size() > 6 && e.bytes[5] == 0x11)
                requests.push_back(Hex(e.bytes[0], 2) + " " + Hex(e.bytes[1], 2) + " " + Hex(e.bytes[4], 2));
        return requests;
    };
    app.linkChoice = kUsb;
    ASSERT_TRUE(unit7310.IspCheckLink7310());
    unit7310.SetTrueSize(256);
    board.usbBridge.ClearLog();
    unit7310.IspReadCrc7310(1);
    unit7310.IspLeave7310();
    // The 7310 flags its writes to register 0x90 with 0x80 and all other writes with 0x81.
    EXPECT_EQ(writeRequests(),
              (std::vector<std::string>{"94 90 80", "96 92 81", "96 A0 81", "94 A2 81", "94 90 80"}));

    UseTarget(Target::Ksx7320);
    ASSERT_TRUE(unit7320.IspCheckLink7320());
    unit7320.SetTrueSize(256);
    board.usbBridge.ClearLog();
    unit7320.IspReadChecksum7320(2);
    unit7320.IspLeave7320();
    // The 7320 uses flag 0x81 for every write, including its select and leave.
    EXPECT_EQ(writeRequests(),
              (std::vector<std::string>{"94 90 81", "96 92 81", "96 A0 81", "94 A2 81", "94 90 81"}));
    // On the port the 7320 leaves through 0x39.
    app.linkChoice = kPort;
    board.pcBus.ClearLog();
    unit7320.IspLeave7320();
    // On the port the 7320 leaves with a single write of 02 to register 0x39, which takes the chip
    // out of ISP mode.
    EXPECT_EQ(Transactions(), std::vector<std::string>{"S @94+ 39+ 02+ P"});
    EXPECT_FALSE(board.McuIsp()->InIspMode());
}

TEST_F(McuIspProtocolTest, ClearMemoEmptiesTheWindowsLines) {
    // The window's memo lines: 14 of the 7310 window, 44 of the 7320 window.
    for (vex::McuIspUnit* unit : {static_cast<vex::McuIspUnit*>(&unit7310), static_cast<vex::McuIspUnit*>(&unit7320)})
        for (int line = 0; line < unit->RunLog().LineCount(); ++line) unit->RunLog().Put("x");
    // Every line was filled with "x" first, so only a full clear leaves the expected run of empty
    // lines.
    unit7310.IspClearMemo7310();
    EXPECT_EQ(unit7310.RunLog().Lines(), std::vector<std::string>(14, ""));
    unit7320.IspClearMemo7320();
    EXPECT_EQ(unit7320.RunLog().Lines(), std::vector<std::string>(44, ""));
}

}  // namespace
