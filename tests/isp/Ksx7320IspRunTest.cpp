// The "KSX 7320 ISP" run on the simulated board: the two-chip 1-to-4 writer
// with its images, parameter page and finish, "Page Erase" on either ISP
// address, a link check that fails, and a chip that hangs mid-bank.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "board/FlashCheckCodes.h"
#include "board/McuIspEngine.h"
#include "isp/Ksx7320IspWindow.h"
#include "tests/isp/BusStep.h"
#include "tests/isp/Ksx7320Rig.h"
#include "tests/support/LinkNames.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace ksx7320_run_test {

using namespace ksx7320_rig;
using Recorded = std::vector<std::pair<uint8_t, uint8_t>>;

using testing_support::kPort;
using testing_support::kUsb;
constexpr int kMassErase = 0;
constexpr int kPageErase = 1;
constexpr uint32_t kExtend = 0x2000;  // the extend file of the rig's set
constexpr const char* kEraseSetting = "KSX 7320 Mass or Page Erase";

// The bank data of the rig's set as the chip holds it over n bytes.
Bytes Bank(int bank, uint32_t n) {
    Bytes bytes = SeededBytes(bank, bank == 2 ? kExtend : kBank);
    bytes.resize(n, 0xFF);
    return bytes;
}

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Flash of every bank of a chip set to 0x00, so an erase shows.
void Dirty(board::McuIspEngine& chip) { chip.Flash().Fill(0, Bytes(chip.Flash().Size(), 0x00)); }

bool AllBytes(const Bytes& bytes, uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

// ---- The 1-to-4 writer ----

// Writer files LD_0, LD_1, LD_M2_0, LD_M2_1, each short of page 63, where
// the parameter page goes.
void ChooseWriterFiles(Rig& rig) {
    for (int row = 0; row < Window::kWriterRows; ++row) {
        rig.writerPath[row] =
            rig.files.Hex("LD" + std::to_string(row) + ".hex", SeededBytes(10 + row, 0x1000 + row * 0x300));
        rig.writerLoaded[row] = true;
    }
}

// The writer files chosen, "1 To 4 Writer" selected and both writer chips'
// flash dirtied so an erase shows.
struct WriterChips {
    board::McuIspEngine& m1;
    board::McuIspEngine& m2;
};
WriterChips PrepareWriterRun(Rig& rig) {
    ChooseWriterFiles(rig);
    rig.W().RadioGroup2->SetItemIndex(Window::kWriter);
    WriterChips chips{rig.Chip(), *rig.f.board.SecondMcuIsp()};
    Dirty(chips.m1);
    Dirty(chips.m2);
    return chips;
}

// One writer image as the writer chip must hold it: the writer file at 0,
// 32 KB of the 64 KB bank from bankFrom at 0x4000, 16 KB of the extend
// bank from extendFrom at 0xC000.
Bytes WriterImage(const Bytes& file, const Bytes& bank, uint32_t bankFrom, const Bytes& extend, uint32_t extendFrom) {
    Bytes image(0x10000, 0xFF);
    std::copy(file.begin(), file.end(), image.begin());
    std::copy_n(bank.begin() + bankFrom, 0x8000, image.begin() + 0x4000);
    if (!extend.empty()) std::copy_n(extend.begin() + extendFrom, 0x4000, image.begin() + 0xC000);
    return image;
}

Bytes WriterBank(board::McuIspEngine& chip, int bank) { return chip.Flash().Read(chip.BankBase(bank), 0x10000); }

TEST(Ksx7320IspRun, WriterRunProgramsBothChipsTheParameterPageAndTheFinish) {
    struct Case {
        const char* name;
        int erase;
        uint32_t extendTrueSize;  // 0: no extend bank loaded
        uint8_t pageErase, kilobytes;
    };
    const Case cases[] = {
        {"mass erase", kMassErase, 0x8000, 0x00, 0},
        {"page erase, 30 KB", kPageErase, 30 * 1024, 0x10, 30},
        {"no extend bank", kMassErase, 0, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool extendLoaded = c.extendTrueSize != 0;
        Rig rig;
        rig.f.Seed(kEraseSetting, static_cast<uint32_t>(c.erase));
        rig.W().Show();
        if (extendLoaded) {
            rig.W().RadioGroup2->SetItemIndex(Window::kAll);
            rig.WriteSet();
        } else {
            // "Select" with "Bank 2" unchecked finds banks 0 and 1 only.
            rig.files.Hex("Fw.H00", SeededBytes(0, kBank));
            rig.files.Hex("Fw.H01", SeededBytes(1, kBank));
        }
        rig.Pick(0, rig.files.Path("Fw.H00"));
        ASSERT_TRUE(rig.W().BankLoaded(0) && rig.W().BankLoaded(1));
        ASSERT_EQ(rig.W().BankLoaded(2), extendLoaded);
        auto [m1, m2] = PrepareWriterRun(rig);
        rig.f.board.pcBus.ClearLog();

        // The hot key runs the handler whatever state the run button is in.
        rig.W().bbTCONClick();
        EXPECT_TRUE(rig.f.dialogs.Messages().empty());
        EXPECT_EQ(rig.W().PassNg->Caption(), "");

        const Bytes bank0 = Bank(0, kBank), bank1 = Bank(1, kBank);
        const Bytes extend = extendLoaded ? Bank(2, 0x8000) : Bytes{};
        const auto file = [](int row) { return SeededBytes(10 + row, 0x1000 + row * 0x300); };
        Bytes m1A = WriterImage(file(0), bank0, 0, extend, 0);
        const Bytes m1B = WriterImage(file(1), bank0, 0x8000, extend, 0x4000);
        const Bytes m2A = WriterImage(file(2), bank1, 0, {}, 0);
        const Bytes m2B = WriterImage(file(3), bank1, 0x8000, {}, 0x4000);

        // The parameter block from the chip's own check code over the data
        // the target chips will hold.
        const auto wordSum = [](const Bytes& bytes, uint32_t n) { return board::FlashWordSum(bytes.data(), n); };
        const uint16_t sum0 = wordSum(bank0, kBank), sum1 = wordSum(bank1, kBank);
        const uint16_t sum2 = extendLoaded ? wordSum(extend, c.extendTrueSize) : 0xFFFF;
        const uint32_t last2 = extendLoaded ? c.extendTrueSize - 1 : 0;
        const Bytes block = {0xFF,
                             0xFF,
                             0xFF,
                             0xFF,
                             static_cast<uint8_t>(last2 >> 8),
                             static_cast<uint8_t>(last2),
                             static_cast<uint8_t>(sum0 >> 8),
                             static_cast<uint8_t>(sum0),
                             static_cast<uint8_t>(sum1 >> 8),
                             static_cast<uint8_t>(sum1),
                             static_cast<uint8_t>(sum2 >> 8),
                             static_cast<uint8_t>(sum2),
                             c.pageErase,
                             c.kilobytes};
        std::copy(block.begin(), block.end(), m1A.begin() + 0x3FAC);

        EXPECT_EQ(WriterBank(m1, 0), m1A);
        EXPECT_EQ(WriterBank(m1, 1), m1B);
        EXPECT_EQ(WriterBank(m2, 0), m2A);
        EXPECT_EQ(WriterBank(m2, 1), m2B);
        // Both erased first: the extend bank's flash holds no old bytes.
        EXPECT_TRUE(AllBytes(m1.Flash().Read(m1.BankBase(2), 0x8000), 0xFF));
        EXPECT_TRUE(AllBytes(m2.Flash().Read(m2.BankBase(2), 0x8000), 0xFF));

        // The finish: both chips leave ISP mode, M1 first, last on the bus.
        const auto t = rig.f.board.pcBus.Transactions();
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[t.size() - 2], "S @94+ 39+ 02+ P");
        EXPECT_EQ(t.back(), "S @90+ 39+ 02+ P");
        EXPECT_FALSE(m1.InIspMode());
        EXPECT_FALSE(m2.InIspMode());

        const auto crc = [](const Bytes& bytes, uint32_t n) {
            return "Calculate CRC   0x" + Hex4(board::FlashCrc16(bytes.data(), n));
        };
        Lines expected = {"Into K7320_M1 ISP Mode", "Erase KSX7320_M1 ", "Into K7320_M2 ISP Mode", "Erase KSX7320_M2 ",
                          "", "Bank0: ", crc(bank0, kBank)};
        if (extendLoaded) {
            expected.push_back("Bank2: ");
            expected.push_back(crc(extend, c.extendTrueSize));
        }
        const Lines rest = {"M1Bank 1 : 1 to 4  OK.", "M1Bank 2 : 1 to 4  OK.", "Bank1: ", crc(bank1, kBank),
                            "M2Bank 1 : 1 to 4  OK.", "M2Bank 2 : 1 to 4  OK."};
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(rig.Log(), expected);

        // Under "Page Erase" every load of the run (LD_0, bank 0, LD_1, bank 2,
        // LD_M2_0, bank 1, LD_M2_1) writes 0x00 to 0xA0 and 0xA1 of the run's
        // control slave, after the link check's 0x36 and before the finish.
        const Recorded& recorded = m1.Recorded();
        const auto check = std::find(recorded.begin(), recorded.end(), std::make_pair(uint8_t{0x36}, uint8_t{0x00}));
        ASSERT_NE(check, recorded.end());
        Recorded after;
        const int loads = c.erase == kPageErase ? 7 : 0;
        for (int i = 0; i < loads; ++i) {
            after.emplace_back(0xA0, 0x00);
            after.emplace_back(0xA1, 0x00);
        }
        after.emplace_back(0x39, 0x02);
        EXPECT_EQ(Recorded(check + 1, recorded.end()), after);
    }
}

TEST(Ksx7320IspRun, WriterRunStopsAtAWriterChipThatDoesNotAnswer) {
    struct Case {
        const char* name;
        uint8_t absent;  // control slave of the chip gone; its address slave too
        const char* message;
        bool m1Erased;
    };
    const Case cases[] = {
        {"M1", 0x94, "MCU link error 2", false},
        {"M2", 0x90, "MCU_M2 link error 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.LoadAll();
        auto [m1, m2] = PrepareWriterRun(rig);
        rig.f.board.pcBus.SetAbsent(c.absent, true);
        rig.f.board.pcBus.SetAbsent(static_cast<uint8_t>(c.absent + 2), true);
        rig.ExpectHint(c.message);
        rig.W().bbTCONClick();
        EXPECT_EQ(rig.f.dialogs.Messages(), Lines{});
        EXPECT_EQ(rig.W().PassNg->Caption(), "");
        EXPECT_EQ(AllBytes(m1.Flash().Read(0, 16), 0xFF), c.m1Erased);
        EXPECT_TRUE(AllBytes(m2.Flash().Read(0, 16), 0x00));
        EXPECT_EQ(m1.PagesProgrammed() + m2.PagesProgrammed(), 0);
        EXPECT_EQ(rig.Log().empty() ? "" : rig.Log().back(), c.m1Erased ? "Erase KSX7320_M1 " : "");
    }
}

// The run's bus transactions, from the start.
Lines RunOnTheBus(Rig& rig) {
    rig.f.board.pcBus.ClearLog();
    rig.W().bbTCONClick();
    return rig.f.board.pcBus.Transactions();
}

TEST(Ksx7320IspRun, AWriterStepTheBoardStopsAcknowledgingEndsTheRunInNg) {
    Lines healthy;
    {
        Rig rig;
        rig.LoadAll();
        PrepareWriterRun(rig);
        healthy = RunOnTheBus(rig);
        ASSERT_EQ(rig.W().PassNg->Caption(), "");
        ASSERT_TRUE(Contains(rig.Log(), "M2Bank 2 : 1 to 4  OK."));
    }
    struct Case {
        const char* step;
        // The step's first transaction in a healthy run: the first that
        // starts so, or the one after as many.
        const char* starts;
        int occurrence;
        const char* failLine;
        bool linkError;  // a page that failed: the error window too
    };
    const Case cases[] = {
        {"M1 erase", "S @94+ 90+ C0+", 1, "Erase KSX7320_M1 FAIL.", false},
        {"M2 erase", "S @90+ 90+ C0+", 1, "Erase KSX7320_M2 FAIL.", false},
        {"M1 image A, a page address", "S @96+ 92+ 80+ 00+", 1, "M1Bank 1 : 1 to 4  FAIL.", true},
        {"M1 image B, its select", "S @94+ 90+ 44+", 1, "M1Bank 2 : 1 to 4  FAIL.", true},
        {"M2 image A, its first page", "S @90+ 94+", 1, "M2Bank 1 : 1 to 4  FAIL.", true},
        {"M2 image B, its select", "S @90+ 90+ 44+", 1, "M2Bank 2 : 1 to 4  FAIL.", true},
        {"parameter page", "S @96+ 92+ 3F+ 00+", 3, "Parameter page FAIL.", false},
        {"finish, M1", "S @94+ 39+ 02+", 1, "Finish KSX7320 FAIL.", false},
        {"finish, M2", "S @90+ 39+ 02+", 1, "Finish KSX7320 FAIL.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const size_t at = testing_support::BusStepAt(healthy, c.starts, c.occurrence);
        ASSERT_LT(at, healthy.size());
        Rig rig;
        rig.LoadAll();
        PrepareWriterRun(rig);
        rig.f.board.pcBus.FallSilentAfter(static_cast<int>(at));
        if (c.linkError) rig.ExpectHint("MCU link error");
        const Lines t = RunOnTheBus(rig);
        // The healthy run up to the step, whose first transaction the board
        // refused, and nothing after it.
        ASSERT_EQ(t.size(), at + 1);
        EXPECT_TRUE(std::equal(t.begin(), t.end() - 1, healthy.begin()));
        EXPECT_TRUE(t.back().starts_with("S @" + std::string(c.starts).substr(3, 2) + "- ")) << t.back();
        EXPECT_EQ(rig.W().PassNg->Caption(), "NG");
        EXPECT_EQ(rig.W().PassNg->FontColor(), ui::color::Red);
        EXPECT_EQ(rig.W().RunLog().TextColor(), ui::color::Red);
        // The step's FAIL line ends the log: no "OK" line after it.
        const Lines log = rig.Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.failLine);
    }
}

TEST(Ksx7320IspRun, ABoardThatStopsAcknowledgingAtTheLeaveIsNoPass) {
    Lines healthy;
    {
        Rig rig;
        rig.LoadAll();
        healthy = RunOnTheBus(rig);
        ASSERT_EQ(rig.W().PassNg->Caption(), "PASS");
        ASSERT_EQ(healthy.back(), "S @94+ 39+ 02+ P");
    }
    Rig rig;
    rig.LoadAll();
    rig.f.board.pcBus.FallSilentAfter(static_cast<int>(healthy.size() - 1));
    rig.ExpectHint("MCU link error");
    RunOnTheBus(rig);
    EXPECT_EQ(rig.W().PassNg->Caption(), "NG");
    EXPECT_TRUE(rig.Chip().InIspMode());
}

TEST(Ksx7320IspRun, AWriterFileOver16KIsRefusedBeforeTheChipsAreErased) {
    Rig rig;
    rig.LoadAll();
    auto [m1, m2] = PrepareWriterRun(rig);
    rig.writerPath[2] = rig.files.Hex("LD_big.hex", SeededBytes(40, 0x4001));
    rig.W().bbTCONClick();
    EXPECT_EQ(rig.f.dialogs.Messages(), Lines{"Writer file length > 16K, please check it!\n" + rig.writerPath[2]});
    EXPECT_TRUE(AllBytes(m1.Flash().Read(0, 16), 0x00));
    EXPECT_TRUE(AllBytes(m2.Flash().Read(0, 16), 0x00));
    EXPECT_EQ(m1.Entries() + m2.Entries(), 0);
}

// ---- "Page Erase" ----

// Writes of one byte to registers 0x90 and 0x91 of a control slave, as
// "90 40" and so on.
Lines SelectAndEraseWrites(const Lines& transactions, uint8_t control) {
    char head[16];
    std::snprintf(head, sizeof head, "S @%02X\\+ ", control);
    const std::regex write(std::string(head) + "(9[01])\\+ ([0-9A-F]{2})\\+ P");
    Lines writes;
    std::smatch m;
    for (const auto& t : transactions)
        if (std::regex_match(t, m, write)) writes.push_back(m[1].str() + " " + m[2].str());
    return writes;
}

TEST(Ksx7320IspRun, PageEraseErasesTheThreeBanksOnTheChosenAddressAndPasses) {
    struct Case {
        const char* name;
        int address;  // "ISP Address" item: "0x90", "0x94"
        uint8_t control;
    };
    const Case cases[] = {{"0x94", 1, 0x94}, {"0x90", 0, 0x90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.f.Seed(kEraseSetting, kPageErase);
        rig.LoadAll();
        rig.W().rgISPAddress->SetItemIndex(c.address);
        board::McuIspEngine& chip = c.control == 0x94 ? rig.Chip() : *rig.f.board.SecondMcuIsp();
        board::McuIspEngine& other = c.control == 0x94 ? *rig.f.board.SecondMcuIsp() : rig.Chip();
        Dirty(chip);
        Dirty(other);
        rig.f.board.pcBus.ClearLog();

        rig.W().bbTCONClick();
        EXPECT_EQ(rig.W().PassNg->Caption(), "PASS");
        EXPECT_TRUE(rig.f.dialogs.Messages().empty());

        // Banks 0 and 1 by pages 0-63 and 64-127 under 0x40, bank 2 by its
        // 30 KB, pages 0-29 under 0x42, right after the link check.
        Lines erase = {"90 40"};
        for (int page = 0; page < 64; ++page) erase.push_back("91 " + Hex4(0x80 | page).substr(2));
        erase.push_back("90 40");
        for (int page = 64; page < 128; ++page) erase.push_back("91 " + Hex4(0x80 | page).substr(2));
        erase.push_back("90 42");
        for (int page = 0; page < 30; ++page) erase.push_back("91 " + Hex4(0x80 | page).substr(2));
        const Lines writes = SelectAndEraseWrites(rig.f.board.pcBus.Transactions(), c.control);
        ASSERT_GT(writes.size(), erase.size());
        EXPECT_EQ(writes.front(), "90 40");  // the link check
        EXPECT_EQ(Lines(writes.begin() + 1, writes.begin() + 1 + static_cast<long>(erase.size())), erase);
        EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const std::string& w) { return w.starts_with("91"); }),
                  64 + 64 + 30);

        const Lines log = rig.Log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(Lines(log.begin(), log.begin() + 3),
                  (Lines{"Page Erase Bank0 OK.", "Page Erase Bank1 OK.", "Page Erase Bank2 OK."}));

        EXPECT_EQ(chip.Flash().Read(chip.BankBase(0), kBank), Bank(0, kBank));
        EXPECT_EQ(chip.Flash().Read(chip.BankBase(1), kBank), Bank(1, kBank));
        EXPECT_EQ(chip.Flash().Read(chip.BankBase(2), 30 * 1024), Bank(2, 30 * 1024));
        // Past the 30 KB nothing was erased.
        EXPECT_TRUE(AllBytes(chip.Flash().Read(chip.BankBase(2) + 30 * 1024, 2 * 1024), 0x00));
        EXPECT_FALSE(chip.InIspMode());
        // The other chip was never addressed.
        EXPECT_EQ(other.Entries(), 0);
        EXPECT_TRUE(AllBytes(other.Flash().Read(0, other.Flash().Size()), 0x00));
        // A bank run's loads write nothing to 0xA0 and 0xA1 of the control slave.
        for (const auto& entry : chip.Recorded())
            EXPECT_TRUE(entry.first == 0x36 || entry.first == 0x39) << int{entry.first};
    }
}

// ---- Faults ----

TEST(Ksx7320IspRun, FailedLinkCheckStopsBeforeTheErase) {
    struct Case {
        const char* name;
        int link;
        bool absent;
        uint8_t readBack;  // with the chip present: what 0x90 reads
    };
    // The port takes any byte with bit 6, the bridge 0x60 only.
    const Case cases[] = {
        {"port, chip absent", kPort, true, 0},
        {"bridge, chip absent", kUsb, true, 0},
        {"port, bit 6 clear", kPort, false, 0x20},
        {"bridge, 0x40", kUsb, false, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(c.link);
        rig.LoadAll();
        Dirty(rig.Chip());
        if (c.absent) rig.f.board.SetIspAbsent(true);
        else rig.Chip().SetSelectReadBack(c.readBack);
        rig.ExpectHint("MCU link error");
        rig.W().bbTCONClick();
        EXPECT_EQ(rig.f.dialogs.Messages(), Lines{});
        EXPECT_EQ(rig.W().PassNg->Caption(), "");
        EXPECT_TRUE(AllBytes(rig.Chip().Flash().Read(0, rig.Chip().Flash().Size()), 0x00));
        EXPECT_EQ(rig.Chip().PagesProgrammed(), 0);
        EXPECT_TRUE(rig.Log().empty());
        // Tried twice: the write to 0x36 of each check reached a present chip.
        const Recorded& recorded = rig.Chip().Recorded();
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), std::make_pair(uint8_t{0x36}, uint8_t{0x00})),
                  c.absent ? 0 : 2);
        rig.f.board.SetIspAbsent(false);
    }
}

TEST(Ksx7320IspRun, AChipThatHangsMidBankIsNeverAPass) {
    struct Case {
        const char* name;
        int link;
        bool stuckPage;  // else the chip stops answering after 40 pages
        int pages;
        int hints;  // polls that gave up: the port's page poll, the range poll
    };
    // The bridge reads 0xFF from a chip that does not answer: its range poll
    // never ends.
    const Case cases[] = {
        {"page busy stuck, port", kPort, true, 1, 1},
        {"chip gone, port", kPort, false, 40, 2},
        {"chip gone, bridge", kUsb, false, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(c.link);
        rig.LoadAll();
        // Idle for the link check and the erase, stuck once a page starts.
        if (c.stuckPage) rig.Chip().pageBusy.SetStuckOnceStarted(true);
        else rig.Chip().SetPageHook([&rig](int pages) {
                if (pages == 40) rig.f.board.SetIspAbsent(true);
            });
        for (int i = 0; i < c.hints; ++i) rig.ExpectHint("MCU link error");
        rig.W().bbTCONClick();
        rig.f.board.SetIspAbsent(false);
        EXPECT_EQ(rig.W().PassNg->Caption(), "NG");
        EXPECT_EQ(rig.W().PassNg->FontColor(), ui::color::Red);
        // Bank 2 went first; banks 1 and 0 were never sent.
        EXPECT_EQ(rig.Chip().PagesProgrammed(), c.pages);
        const Lines log = rig.Log();
        EXPECT_TRUE(Contains(log, "Program Bank2 100 %"));
        EXPECT_TRUE(Contains(log, "Bank2 CRC FAIL.") || Contains(log, "Bank2 ChkSum FAIL."));
        EXPECT_FALSE(Contains(log, "Bank1 CRC OK."));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().rfind("File Time is ", 0), 0u);
    }
}

}  // namespace ksx7320_run_test
