// The PLQ ISP protocol through the pins against the simulated PLQ830M and
// PLQ840M: the bus traffic of each procedure, the status lines, and whole
// program actions.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/PlqIspChip.h"
#include "tests/flashwriter/FlashPenBench.h"

namespace {

using board::PlqIspChip;
using flashwriter_test::FlashPenBench;

struct PlqIspTest : ::testing::Test {
    explicit PlqIspTest(PlqIspChip::Model model = PlqIspChip::Model::Plq830, std::vector<uint8_t> codes = {0x5A, 0x11, 0x22})
        : chip(std::make_unique<PlqIspChip>(model, codes)) {
        chip->AttachTo(bench.pins.bus);
        pen.SecurityCode = {0x94, static_cast<int16_t>(codes.size())};
        for (size_t i = 0; i < codes.size(); ++i) pen.SecurityCode[2 + i] = codes[i];
        pen.ChipSelect = model == PlqIspChip::Model::Plq840 ? 1 : 0;
        bench.Clear();
    }
    void Enter() {
        ASSERT_TRUE(isp.enter_isp());
        Reset();
    }
    void Reset() {
        bench.Clear();
        bench.status.events.clear();
    }
    std::vector<std::string> Log() const { return bench.pins.bus.Transactions(); }
    std::vector<std::string>& Events() { return bench.status.events; }
    bool Shown(const std::string& event) const {
        const auto& e = bench.status.events;
        return std::find(e.begin(), e.end(), event) != e.end();
    }
    // Bytes after the address of each write to the data slave.
    std::vector<int> DataWriteSizes() const {
        std::vector<int> sizes;
        for (const auto& t : Log()) {
            if (t.rfind("S @94+", 0) != 0 || t.find("Sr") != std::string::npos) continue;
            sizes.push_back(static_cast<int>(std::count(t.begin(), t.end(), ' ')) - 2);
        }
        return sizes;
    }
    void FillImage(firmware::BankImage& image, int seed) {
        for (size_t i = 0; i < image.Data.size(); ++i) image.Data[i] = static_cast<uint8_t>(i * 13 + seed + (i >> 8));
    }

    FlashPenBench bench;
    flashwriter::FlashPen& pen = *bench.pen;
    flashwriter::PlqIsp& isp = *bench.plq;
    std::unique_ptr<PlqIspChip> chip;
};

TEST_F(PlqIspTest, ProgramActionOutsideIspModeSendsNothing) {
    isp.program_chip();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Events(), (std::vector<std::string>{"2 keep ", "3 keep ", "2 red program:isp mode is not exist"}));
}

TEST_F(PlqIspTest, EntrySequence) {
    EXPECT_TRUE(isp.enter_isp());
    EXPECT_EQ(Log(), std::vector<std::string>{"S @5A+ 11+ 22+ P"});
    EXPECT_TRUE(chip->InIspMode());
    EXPECT_TRUE(pen.IspActive);
    EXPECT_EQ(Events(), std::vector<std::string>{"2 black isp mode is exist"});

    Reset();
    EXPECT_FALSE(isp.enter_isp());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Events(), std::vector<std::string>{"2 black isp mode is already exist"});
}

TEST_F(PlqIspTest, WrongCodeOrCountIsNoIspMode) {
    pen.SecurityCode[4] = 0x23;
    EXPECT_FALSE(isp.enter_isp());
    EXPECT_EQ(Log(), std::vector<std::string>{"S @5A+ 11+ 23- P"});
    EXPECT_FALSE(chip->InIspMode());
    for (int16_t count : {0, 5, -1}) {
        Reset();
        pen.SecurityCode[1] = count;
        EXPECT_FALSE(isp.enter_isp());
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(Events(), std::vector<std::string>{"2 red isp mode is no exist"});
        EXPECT_FALSE(pen.IspActive);
    }
}

struct PlqOneCodeTest : PlqIspTest {
    PlqOneCodeTest() : PlqIspTest(PlqIspChip::Model::Plq830, {0x5A}) {}
};

TEST_F(PlqOneCodeTest, OneCodeSendsTheEntryAddressAlone) {
    EXPECT_TRUE(isp.enter_isp());
    EXPECT_EQ(Log(), std::vector<std::string>{"S @5A+ P"});
    EXPECT_TRUE(chip->InIspMode());
}

TEST_F(PlqIspTest, QuitLeavesIspModeAndTheOptionQuitsOnceMore) {
    Enter();
    EXPECT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::Out);
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @96+ 48+ 00- P", "S @96- P"}));
    EXPECT_FALSE(chip->InIspMode());
    EXPECT_FALSE(pen.IspActive);
    EXPECT_TRUE(bench.quitOption);
    EXPECT_EQ(bench.status.text[0], "isp mode is out");
    EXPECT_EQ(bench.status.colour[0], "black");
}

TEST_F(PlqIspTest, AcknowledgedQuitStaysInIspMode) {
    Enter();
    chip->DetachFrom(bench.pins.bus);
    bench.pins.bus.Attach(0x96, &bench.pins.slave);
    bench.quitOption = true;
    EXPECT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::Stayed);
    EXPECT_EQ(Log(), std::vector<std::string>{"S @96+ 48+ 00+ P"});
    EXPECT_TRUE(pen.IspActive);
    EXPECT_FALSE(bench.quitOption);
    EXPECT_EQ(Events(), std::vector<std::string>{"2 red isp mode is not out"});
}

// A port whose reads fail: an acknowledge that could not be read is no
// answer of the chip. The entry is told as the link, the quit keeps ISP mode
// (the option off, no second quit), and a lost command gets nothing after it.
TEST_F(PlqIspTest, ATransferWhoseAcknowledgeCannotBeReadIsNoAnswer) {
    bench.pins.wiring.SetReadsFailAfter(0);
    EXPECT_FALSE(isp.enter_isp());
    EXPECT_EQ(Events(), std::vector<std::string>{"2 red go to isp: link failed"});
    EXPECT_FALSE(pen.IspActive);
    // An entry that sends nothing (no security code) lost nothing: it is no
    // link failure, whatever the transfer before it lost.
    Reset();
    const int16_t codes = pen.SecurityCode[1];
    pen.SecurityCode[1] = 0;
    EXPECT_FALSE(isp.enter_isp());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Events(), std::vector<std::string>{"2 red isp mode is no exist"});
    pen.SecurityCode[1] = codes;

    bench.pins.wiring.SetReadsFailAfter(std::nullopt);
    Enter();
    bench.quitOption = true;
    bench.pins.wiring.SetReadsFailAfter(0);
    EXPECT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::LinkFailed);
    EXPECT_EQ(Events(), std::vector<std::string>{"2 red quit isp: link failed"});
    EXPECT_TRUE(pen.IspActive);
    EXPECT_FALSE(bench.quitOption);
    EXPECT_EQ(Log().size(), 1u);

    Reset();
    EXPECT_FALSE(isp.erase_all());
    EXPECT_EQ(Log().size(), 1u) << "no data write after the lost erase command";
}

// The chip refuses the data of a page it erases; a data write whose
// acknowledge could not be read is no such refusal: "page erase fail", and
// the next page is not tried.
TEST_F(PlqIspTest, APageEraseWhoseDataWriteIsLostFails) {
    Enter();
    isp.erase_pages(0, 0x7F);
    const int dataAddressAck = bench.pins.AccessesBeforeRead(4);  // after the command's three
    Reset();
    bench.pins.wiring.SetReadsFailAfter(dataAddressAck);
    EXPECT_FALSE(isp.erase_pages(0, 0xFF));
    EXPECT_EQ(Events(), std::vector<std::string>{"3 red page erase fail"});
    EXPECT_EQ(Log().size(), 2u);
}

// A board that falls silent (the cable pulled, the monitor's I2C gone)
// refuses every byte, the address first. The chip says "done" to a quit
// and a page erase by refusing their last byte only; a silence is no such
// answer: the quit keeps ISP mode as one lost on the link, and the page
// erase fails with the page as it was.
TEST_F(PlqIspTest, ABoardThatFallsSilentNeverReadsAsAQuitOrEraseTaken) {
    Enter();
    bench.quitOption = true;
    bench.pins.bus.FallSilentAfter(0);
    EXPECT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::LinkFailed);
    EXPECT_EQ(Log(), std::vector<std::string>{"S @96- P"});
    EXPECT_EQ(Events(), std::vector<std::string>{"2 red quit isp: link failed"});
    EXPECT_TRUE(pen.IspActive);
    EXPECT_FALSE(bench.quitOption);
    EXPECT_TRUE(chip->InIspMode());

    // The page command taken, its data met by silence.
    bench.pins.bus.FallSilentAfter(-1);
    chip->FillBank(0, 0x00);
    Reset();
    bench.pins.bus.FallSilentAfter(1);
    EXPECT_FALSE(isp.erase_pages(0, 0x7F));
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @96+ 30+ 00+ P", "S @94- P"}));
    EXPECT_EQ(Events(), std::vector<std::string>{"3 red page erase fail"});
    EXPECT_EQ(chip->Bank(0)[0], 0x00);

    // Answering again: a chip outside ISP mode does not answer at its
    // command address, and a quit then says so as before.
    bench.pins.bus.FallSilentAfter(-1);
    ASSERT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::Out);
    Reset();
    EXPECT_EQ(isp.quit_isp(), flashwriter::PlqIsp::Quit::Out);
    EXPECT_EQ(Log(), std::vector<std::string>{"S @96- P"});
    EXPECT_EQ(Events(), std::vector<std::string>{"2 black isp mode is out"});
}

TEST_F(PlqIspTest, EraseAll) {
    Enter();
    chip->FillBank(0, 0x00);
    EXPECT_TRUE(isp.erase_all());
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @96+ 68+ 00+ P", "S @94+ 00+ 00+ P"}));
    EXPECT_EQ(chip->Bank(0), std::vector<uint8_t>(PlqIspChip::kBankSize, 0xFF));
    const std::string bit = "w" + std::to_string(bench.pins.timing.BitDelayCount);
    const auto& trace = bench.pins.trace;
    EXPECT_EQ(std::count(trace.end() - 101, trace.end(), bit), 101);
}

TEST_F(PlqIspTest, PageErasePagesOf128Bytes) {
    Enter();
    chip->FillBank(0, 0x00);
    EXPECT_FALSE(isp.erase_pages(0x0000, 0x00FF));
    EXPECT_EQ(Log(), (std::vector<std::string>{"S @96+ 30+ 00+ P", "S @94+ 00+ 00- P", "S @96+ 30+ 01+ P",
                                               "S @94+ 00+ 00- P"}));
    EXPECT_EQ(Events(), std::vector<std::string>{"3 black page erase ok"});
    EXPECT_EQ(chip->Bank(0)[0xFF], 0xFF);
    EXPECT_EQ(chip->Bank(0)[0x100], 0x00);

    struct Case {
        int32_t start, end;
        std::vector<int> pages;
    };
    std::vector<int> all(256);
    for (int p = 0; p < 256; ++p) all[static_cast<size_t>(p)] = p;
    for (const auto& c : std::vector<Case>{{0x50, 0x10, {0}}, {0x100, 0x10, {}}, {0x0000, 0x0000, all},
                                           {0x7F80, 0x9000, {255}}}) {
        SCOPED_TRACE(c.start);
        Reset();
        EXPECT_FALSE(isp.erase_pages(c.start, c.end));
        std::vector<int> pages;
        for (const auto& t : Log())
            if (t.rfind("S @96+ 30+ ", 0) == 0) pages.push_back(std::stoi(t.substr(11, 2), nullptr, 16));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(Events(), std::vector<std::string>{"3 black page erase ok"});
    }
}

TEST_F(PlqIspTest, PageEraseFailures) {
    Enter();
    chip->AcknowledgePageEraseData(true);
    EXPECT_TRUE(isp.erase_pages(0, 0x7F));
    EXPECT_EQ(Events(), std::vector<std::string>{"3 red page erase fail"});

    Reset();
    chip->SetAbsent(true);
    EXPECT_FALSE(isp.erase_pages(0, 0xFF));
    EXPECT_EQ(Log(), std::vector<std::string>{"S @96- P"});
    EXPECT_EQ(Events(), std::vector<std::string>{"3 red page erase fail"}) << "no chip is no success";
}

TEST_F(PlqIspTest, ProgramPagesAndProgress) {
    FillImage(pen.ImageBuf, 1);
    struct Case {
        int32_t highest;
        std::vector<int> sizes;
        bool finish;
    };
    for (const auto& c : std::vector<Case>{{0x1FF, {257, 257}, false}, {0x180, {257, 0x82}, true}, {0, {2}, true},
                                           {-1, {}, false}}) {
        SCOPED_TRACE(c.highest);
        pen.IspActive = false;
        ASSERT_TRUE(isp.enter_isp());
        isp.erase_all();
        Reset();
        isp.program_code(c.highest);
        EXPECT_EQ(DataWriteSizes(), c.sizes);
        EXPECT_EQ(Shown("3 keep finish"), c.finish);
        for (int32_t a = 0; a <= c.highest; ++a) ASSERT_EQ(chip->Bank(0)[static_cast<size_t>(a)], pen.ImageBuf.Data[static_cast<size_t>(a)]);
        EXPECT_FALSE(chip->InIspMode());
    }
}

TEST_F(PlqIspTest, ProgressTexts) {
    Enter();
    isp.program_code(0x1FF);
    std::vector<std::string> progress;
    for (const auto& e : Events())
        if (e.rfind("3 keep finish", 0) == 0) progress.push_back(e.substr(7));
    EXPECT_EQ(progress, (std::vector<std::string>{"finish   0%", "finish   10%", "finish   20%", "finish   30%",
                                                  "finish   40%", "finish   50%", "finish   60%", "finish   70%",
                                                  "finish   80%", "finish   90%", "finish   100%"}));
    EXPECT_TRUE(Shown("3 black programcode ok"));
}

TEST_F(PlqIspTest, RefusedPageCommandFailsButStillReadsTheCrcAndQuits) {
    FillImage(pen.ImageBuf, 2);
    Enter();
    chip->RefusePageCommand(1);
    isp.program_code(0x2FF);
    EXPECT_TRUE(Shown("3 red programcode fail"));
    EXPECT_EQ(DataWriteSizes(), std::vector<int>{257});
    EXPECT_EQ(bench.hwCrcBox.size(), 1u);
    EXPECT_FALSE(chip->InIspMode());
}

TEST_F(PlqIspTest, PageRead) {
    Enter();
    std::vector<uint8_t> page(256);
    for (int i = 0; i < 256; ++i) page[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    pen.ImageBuf.Data.fill(0xFF);
    std::copy(page.begin(), page.end(), pen.ImageBuf.Data.begin() + 0x1200);
    isp.program_code(0x12FF);
    pen.IspActive = false;
    ASSERT_TRUE(isp.enter_isp());
    Reset();

    EXPECT_TRUE(isp.read_page(0x12));
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "S @96+ 00+ 12+ P");
    EXPECT_EQ(log[1].substr(0, 27), "S @94+ 00+ Sr @95+ rFF+ rFE");
    EXPECT_EQ(log[1].substr(log[1].size() - 11), "r01+ r00- P");
    EXPECT_TRUE(std::equal(page.begin(), page.end(), pen.IspRecvBuf.begin()));

    Reset();
    pen.IspRecvBuf[0] = 0x77;
    chip->SetAbsent(true);
    EXPECT_FALSE(isp.read_page(3));
    EXPECT_EQ(Events(), std::vector<std::string>{"3 red Page Read fail"});
    EXPECT_EQ(pen.IspRecvBuf[0], 0x77);
}

TEST_F(PlqIspTest, ProgramActionOnThePlq830) {
    FillImage(pen.ImageBuf, 3);
    pen.ImageMax = 0x2FF;
    bench.tongxun.CrcAndSum();
    ASSERT_TRUE(isp.enter_isp());
    chip->FillBank(0, 0x00);
    isp.program_chip();
    EXPECT_TRUE(std::equal(pen.ImageBuf.Data.begin(), pen.ImageBuf.Data.begin() + 0x300, chip->Bank(0).begin()));
    EXPECT_EQ(chip->Bank(0)[0x300], 0xFF);
    EXPECT_TRUE(Shown("3 black Blank ok"));
    EXPECT_EQ(bench.status.text[1], "Write Ok");
    EXPECT_EQ(bench.status.colour[1], "black");
    EXPECT_EQ(bench.hwCrcBox, std::vector<std::optional<int32_t>>{pen.SwCrc});
    EXPECT_EQ(pen.HwCrc, 0);
    EXPECT_FALSE(pen.IspActive);
    EXPECT_FALSE(chip->InIspMode());
    // The lead command stands between the erase and the first page.
    const auto log = Log();
    const auto lead = std::find(log.begin(), log.end(), "S @96+ D0+ P");
    ASSERT_NE(lead, log.end());
    EXPECT_EQ(*(lead + 1), "S @96+ A0+ 00+ P");
    EXPECT_GE(bench.pins.clock.SleptMs(), 1000u);
}

TEST_F(PlqIspTest, FlippedByteIsACrcError) {
    FillImage(pen.ImageBuf, 4);
    pen.ImageMax = 0x1FF;
    bench.tongxun.CrcAndSum();
    ASSERT_TRUE(isp.enter_isp());
    chip->FlipByte(0, 0x123);
    isp.program_chip();
    EXPECT_EQ(bench.status.text[1], "CRC Error");
    EXPECT_EQ(bench.status.colour[1], "red");
}

// An erase all that fails (no chip answers, or the chip refuses it) ends
// the program action there: no page goes over flash that was not erased,
// no CRC is read or judged (never "Write Ok"), no quit is sent, and the chip
// stays in ISP mode with its old bytes, as the mode line says.
TEST_F(PlqIspTest, AnEraseAllThatFailsEndsTheProgramAction) {
    FillImage(pen.ImageBuf, 7);
    pen.ImageMax = 0x1FF;
    bench.tongxun.CrcAndSum();
    Enter();
    for (const bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "no chip" : "erase refused");
        chip->FillBank(0, 0x5A);
        chip->SetAbsent(absent);
        chip->RefuseEraseAll(!absent);
        Reset();
        isp.program_chip();
        EXPECT_EQ(Log(), (std::vector<std::string>{"S @96" + std::string(absent ? "- " : "+ 68+ 00+ ") + "P",
                                                   "S @94" + std::string(absent ? "- " : "+ 00- ") + "P"}));
        EXPECT_EQ(bench.status.text[0], "program:isp mode is exist");
        EXPECT_EQ(bench.status.text[1], "Blank fail");
        EXPECT_EQ(bench.status.colour[1], "red");
        EXPECT_TRUE(bench.hwCrcBox.empty()) << "no CRC read";
        EXPECT_TRUE(pen.IspActive);
        EXPECT_TRUE(chip->InIspMode());
        EXPECT_EQ(chip->Bank(0), std::vector<uint8_t>(PlqIspChip::kBankSize, 0x5A));
    }
}

struct Plq840Test : PlqIspTest {
    Plq840Test() : PlqIspTest(PlqIspChip::Model::Plq840) {}
    // Bank 0 of three pages, bank 1 of two, and their CRC.
    void LoadPair() {
        FillImage(pen.Bank0Buf, 5);
        FillImage(pen.Bank1Buf, 6);
        pen.Bank0Max = 0x2FF;
        pen.Bank1Max = 0x17F;
        bench.tongxun.CrcBanks();
    }
};

TEST_F(Plq840Test, ProgramActionOnBothBanks) {
    LoadPair();
    ASSERT_TRUE(isp.enter_isp());
    isp.program_chip();
    EXPECT_TRUE(std::equal(pen.Bank0Buf.Data.begin(), pen.Bank0Buf.Data.begin() + 0x300, chip->Bank(0).begin()));
    EXPECT_TRUE(std::equal(pen.Bank1Buf.Data.begin(), pen.Bank1Buf.Data.begin() + 0x180, chip->Bank(1).begin()));
    EXPECT_EQ(bench.status.text[1], "Write Ok");
    int a0 = 0, a1 = 0;
    for (const auto& t : Log()) {
        a0 += t.rfind("S @96+ A0+ ", 0) == 0;
        a1 += t.rfind("S @96+ A1+ ", 0) == 0;
    }
    EXPECT_EQ(a0, 3);
    EXPECT_EQ(a1, 2);
    EXPECT_TRUE(Shown("3 keep finish   25%"));
    EXPECT_TRUE(Shown("3 keep finish   75%"));
    EXPECT_TRUE(Shown("3 keep finish   100%"));
}

// A PLQ840M bank 0 whose page command is refused ends the programming as
// a failed one: bank 1 is not programmed behind it; the chip's CRC is read
// and the chip quits, and the verdict is "CRC Error".
TEST_F(Plq840Test, ABank0ThatFailsProgramsNoBank1) {
    LoadPair();
    Enter();
    chip->RefusePageCommand(1);
    isp.program_chip();
    for (const auto& t : Log()) EXPECT_NE(t.rfind("S @96+ A1+ ", 0), 0u) << "a bank 1 page after bank 0 failed";
    EXPECT_EQ(chip->Bank(1), std::vector<uint8_t>(PlqIspChip::kBankSize, 0xFF));
    EXPECT_TRUE(Shown("3 red programcode fail"));
    EXPECT_EQ(bench.hwCrcBox.size(), 1u);
    EXPECT_FALSE(chip->InIspMode());
    EXPECT_EQ(bench.status.text[1], "CRC Error");
}

}  // namespace
