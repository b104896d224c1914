// The manual phase window ("TestForm") on the simulated board: the tab's
// "Manual Phase" fills it, the "+" and "-" steps with their apply, "MCU
// access" filling SDRAM words, and the OD test switches.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "link/LinkKind.h"
#include "tests/bench/PhaseSearchBench.h"
#include "tests/support/LinkFailures.h"
#include "tools/ManualPhaseWindow.h"
#include "ui/Button.h"

namespace {

using testing_support::PhaseSearchBench;
using Write = board::SdramInterface::Write;
using testing_support::SdramWrites;
using testing_support::operator+;

using testing_support::kApplyWrites;

// Each test reaches the window through the bench's app, so the page's buttons and the window act
// on the same simulated SDRAM pages.
vex::TTestForm& Window(PhaseSearchBench& f) { return *f.app.TestForm; }

TEST(PhaseSearchManualWindow, ManualPhaseShowsTheWindowWithTheScalersTiming) {
    PhaseSearchBench f;
    // Page 4 is preset before the click, so each field must come from a read: lane 3 holds 0x1C +
    // 3 = 0x1F, which shows as "1F".
    auto& page4 = f.sdram->Page(4);
    page4[0xA5] = 0x83;
    page4[0xC0] = 0x0A;
    for (int lane = 0; lane < 4; ++lane) page4[0xC1 + lane] = static_cast<uint8_t>(0x1C + lane);
    // The clock is read before the click so that the check below counts only sleeps the click
    // itself makes.
    const uint64_t slept = f.clock.SleptMs();
    f.Page().Button28Click();
    EXPECT_TRUE(Window(f).Visible());
    EXPECT_EQ(f.clock.SleptMs(), slept) << "no wait after the MCU halt";
    EXPECT_EQ(Window(f).M_SDR_CAS_LATN->Text(), "83");
    EXPECT_EQ(Window(f).M_SDR_CLK_DLY->Text(), "0A");
    EXPECT_EQ(Window(f).M_SDR_DLY[3]->Text(), "1F");
    EXPECT_EQ(f.Transactions().front(), "S @6A+ 80+ 01+ P") << "the MCU is halted first";
}

// The "+" step on 0xA5 = 0xFF wraps within a byte to 0x00. Each step writes the page select, the
// changed registers and then kApplyWrites.
TEST(PhaseSearchManualWindow, StepsWrapAtAByteAndApplyOnce) {
    PhaseSearchBench f;
    auto& page4 = f.sdram->Page(4);
    page4[0xA5] = 0xFF;
    Window(f).Button1Click();
    EXPECT_EQ(Window(f).M_SDR_CAS_LATN->Text(), "00");
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 4}, {4, 0xA5, 0x00}} + kApplyWrites));

    f.sdram->writes.clear();
    // Lane delays 0..3 are stepped down together: lane 0 wraps from 0 to 0xFF, and the others give
    // 0, 1 and 2.
    for (int lane = 0; lane < 4; ++lane) page4[0xC1 + lane] = static_cast<uint8_t>(lane);
    Window(f).Button6Click();
    EXPECT_EQ(f.sdram->writes,
              (SdramWrites{{0, 0xA0, 4}, {4, 0xC1, 0xFF}, {4, 0xC2, 0}, {4, 0xC3, 1}, {4, 0xC4, 2}} + kApplyWrites));
    EXPECT_EQ(Window(f).M_SDR_DLY[0]->Text(), "FF");
    EXPECT_EQ(Window(f).M_SDR_DLY[3]->Text(), "02");
    f.sdram->writes.clear();
    // The "+" step starts from the values the previous step wrote to page 4 (FF, 00, 01, 02) and
    // gives 00, 01, 02, 03. So each step reads the registers again rather than keeping its own
    // copy.
    Window(f).Button4Click();
    EXPECT_EQ(f.sdram->writes,
              (SdramWrites{{0, 0xA0, 4}, {4, 0xC1, 0x00}, {4, 0xC2, 1}, {4, 0xC3, 2}, {4, 0xC4, 3}} + kApplyWrites));
    // There is one apply for each of the three steps, so none of them applies twice.
    EXPECT_EQ(f.sdram->applies, 3);
}

TEST(PhaseSearchManualWindow, McuAccessFillsTheBufferAndWritesCountWords) {
    PhaseSearchBench f;
    Window(f).R_FIFO_Value->SetText("165");
    // Only the value is set, so the count comes from the window's starting field and gives 64 word
    // writes at addresses 0, 4, 8 and so on. The 32-byte buffer is filled with 165 in every byte.
    Window(f).Button9Click();
    ASSERT_EQ(f.sdram->wordWrites.size(), 64u);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(f.sdram->wordWrites[k], std::make_tuple(0, 0, 4 * k));
    EXPECT_EQ(f.sdram->memory.begin()->second, (std::array<uint8_t, 32>{165, 165, 165, 165, 165, 165, 165, 165,
                                                                        165, 165, 165, 165, 165, 165, 165, 165,
                                                                        165, 165, 165, 165, 165, 165, 165, 165,
                                                                        165, 165, 165, 165, 165, 165, 165, 165}));

    // Count 0: the buffer is filled, no word written.
    f.sdram->writes.clear();
    f.sdram->wordWrites.clear();
    Window(f).R_FIFO_count->SetText("0");
    Window(f).Button9Click();
    EXPECT_TRUE(f.sdram->wordWrites.empty());
    // With count 0 only the buffer fill remains: 1 + 32 * 3 = 97 writes, and no word is written.
    EXPECT_EQ(f.sdram->writes.size(), 1u + 32 * 3);

    // A bank's end carries the column's place in its group of four into the
    // next bank, and bank 1's end into the next row (this window's own packing).
    f.sdram->writes.clear();
    Window(f).R_FIFO_count->SetText("3");
    Window(f).R_SDRAM_row->SetText("5");
    Window(f).R_SDRAM_bank->SetText("1");
    Window(f).R_SDRAM_col->SetText("250");
    // Row 5, bank 1 packs into 0xB9 as 5 * 4 + 1 = 21. Columns step by 4, giving 250 and then 254.
    // The next column, 258, overflows the byte, so it moves to row 6, bank 0 (6 * 4 = 24) at
    // column 258 - 256 = 2.
    Window(f).Button9Click();
    SdramWrites addresses;
    for (const Write& w : f.sdram->writes) {
        if (w.reg >= 0xB8 && w.reg <= 0xBA) addresses.push_back(w);
    }
    EXPECT_EQ(addresses, (SdramWrites{{4, 0xB8, 0}, {4, 0xB9, 21}, {4, 0xBA, 250},
                                 {4, 0xB8, 0}, {4, 0xB9, 21}, {4, 0xBA, 254},
                                 {4, 0xB8, 0}, {4, 0xB9, 24}, {4, 0xBA, 2}}));
}

TEST(PhaseSearchManualWindow, OdSwitches) {
    PhaseSearchBench f;
    Window(f).Button14Click();
    std::set<std::pair<int, int>> cells;
    int values = 0;
    int row = 0;
    // The row is the one from the latest 0xAE write, so each 0xAF write is paired with the row
    // that came before it. Because the cells go into a set, a size of 1088 also shows that no cell
    // was written twice.
    for (const Write& w : f.sdram->writes) {
        if (w.reg == 0xAE) row = w.value - 0x80;
        if (w.reg == 0xAF) cells.insert({row, w.value - 0xC0});
        if (w.reg == 0xB0 && w.value == 0x3F) ++values;
    }
    EXPECT_EQ(values, 1088);
    EXPECT_EQ(cells.size(), 1088u);
    EXPECT_FALSE(cells.contains({32, 32}));

    f.sdram->writes.clear();
    // The preset low bits must survive. 0xA1 goes from 0x01 to 0x21 and 0xA2 from 0x02 to 0x12, so
    // the step sets further bits and does not overwrite the register.
    f.sdram->Page(3)[0xA1] = 0x01;
    f.sdram->Page(3)[0xA2] = 0x02;
    Window(f).Button16Click();
    Window(f).Button11Click();
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 3}, {3, 0xA1, 0x21}, {3, 0xA2, 0x12}, {0, 0xA0, 3}, {3, 0xA1, 0xC8}}));
}

// An access the link reports as failed stops each of the window's actions
// with a message naming it: the timing fields then show nothing rather than
// an invented or earlier timing, a step writes nothing from an unread
// register, and the long loops send nothing after the failure.
TEST(PhaseSearchManualWindow, AFailedAccessStopsEachActionAndIsTold) {
    using Link = board::SimBoard::Link;
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        std::function<void(PhaseSearchBench&)> act;
        std::string message;  // empty: "... stopped: " at a place the test does not pin
        size_t writesAtMost;  // the scaler's writes in all
        // The cases whose action fails after the window has started reading pass "". The others
        // must leave the preset "77" untouched.
        const char* casShown = "77";  // M_SDR_CAS_LATN afterwards
    };
    const Case cases[] = {
        {"Manual Phase, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](PhaseSearchBench& f) { f.Page().Button28Click(); }, "Manual Phase stopped: writing register 0xA0 failed.", 0,
         ""},
        {"Manual Phase, bridge replies lost at the page select", vex::kCommUsb,
         LinkFailure::At(MidRunFault::BridgeRepliesLost, 0xA0, 1), [](PhaseSearchBench& f) { f.Page().Button28Click(); },
         "Manual Phase stopped: reading register 0xA5 failed.", 1, ""},
        {"SDR_CAS_LATN +, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](PhaseSearchBench& f) { Window(f).Button1Click(); }, "SDR_CAS_LATN + stopped: writing register 0xA0 failed.",
         0},
        {"RTC_WR enable, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](PhaseSearchBench& f) { Window(f).Button8Click(); }, "RTC_WR enable stopped: writing register 0xA0 failed.",
         0},
        {"MCU access, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](PhaseSearchBench& f) { Window(f).Button9Click(); }, "MCU access stopped: writing register 0xA0 failed.", 0},
        {"OD table, debug slave gone at the tenth value", vex::kCommIic,
         LinkFailure::At(MidRunFault::DebugSlaveGone, 0xB0, 10), [](PhaseSearchBench& f) { Window(f).Button14Click(); },
         "", 4 * 10 + 1},
        {"CMP comparison, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](PhaseSearchBench& f) { Window(f).Button16Click(); }, "CMP comparison stopped: writing register 0xA0 failed.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh bench on its own link, so a fault from one case cannot carry into
        // the next.
        PhaseSearchBench f(c.link);
        // The fields are preset to "77". A failed action that showed an invented or earlier timing
        // would then differ from the case's casShown.
        for (ui::Edit* field : {Window(f).M_SDR_CAS_LATN, Window(f).M_SDR_CLK_DLY, Window(f).M_SDR_DLY[3]}) {
            field->SetText("77");
        }
        // Writes made while the bench was being set up are counted out. For example, the OD case
        // may make at most 4 * 10 + 1 = 41 writes of its own.
        const size_t before = f.board.scaler.Writes().size();
        // The returned fault object is kept until the end of the iteration, so the failure lasts
        // through the whole action.
        const auto fault = c.failure.Start(f.board);
        c.act(f);
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), c.message);
        EXPECT_LE(f.board.scaler.Writes().size() - before, c.writesAtMost);
        EXPECT_EQ(Window(f).M_SDR_CAS_LATN->Text(), c.casShown) << "no timing but the scaler's";
    }
}

}  // namespace
