// The "Phase Search" tab on the simulated board: "Set" and its messages, the
// result selection and CAS warning, each "Apply"'s writes, "Phase verify",
// "Vivaflow para", "MCLK Set", "Save all" and the log name's check.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/LinkKind.h"
#include "tests/bench/PhaseSearchBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LinkFailures.h"
#include "device/PhaseSearchEngine.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/RadioButton.h"

namespace {

using testing_support::PhaseSearchBench;
using Write = board::SdramInterface::Write;
using testing_support::SdramWrites;
using testing_support::operator+;

using testing_support::kApplyWrites;

// What "Apply" tells when its method has no result.
const std::string kNoResult = "There is no search result to apply: run the search first.";

TEST(PhaseSearchPage, SetChecksTheFieldsAndLocksTheSettings) {
    struct Case {
        const char* start;
        const char* end;
        const char* mclk;
        const char* log;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "4", "100", "", "Input controller Cas latency setting"},
        {"3", "", "100", "", "Input controller Cas latency setting"},
        {"4", "4", "100", "", "SDR_CAS_LATN setting error!"},
        {"3", "4", "", "", "Input MCLK value"},
        {"3", "4", "0", "", "Input MCLK value"},
        {"3", "4", "-5.5", "", "Input MCLK value"},
        {"3", "4", "1OO", "", "'1OO' is not a valid floating point value"},
        {"3", "4", "100", "a/b", "The log name may not hold \"/\" or control characters: it is part of the file names."},
    };
    for (const Case& c : cases) {
        PhaseSearchBench f;
        f.SetUp(c.start, c.end, c.mclk, c.log);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message}) << c.start << "/" << c.end << " " << c.mclk;
        EXPECT_TRUE(f.Page().Button14->Enabled());
        EXPECT_TRUE(f.Page().R_MCLK->Enabled());
        EXPECT_FALSE(f.Page().Phase_search_1st->Enabled());
    }

    PhaseSearchBench f;
    f.SetUp("3", "8", "166.5", "run");
    EXPECT_TRUE(f.dialogs.Messages().empty());
    for (QWidget* locked : std::vector<QWidget*>{f.Page().R_SDR_CAS_LATN_S, f.Page().R_SDR_CAS_LATN_E, f.Page().R_MCLK,
                                                 f.Page().Check_Fastmode, f.Page().R_Logname, f.Page().Button14}) {
        EXPECT_FALSE(locked->isEnabled());
    }
    for (QWidget* open : std::vector<QWidget*>{f.Page().Button15, f.Page().Phase_search_1st, f.Page().Search,
                                               f.Page().Button12, f.Page().Button13}) {
        EXPECT_TRUE(open->isEnabled());
    }
    EXPECT_EQ(f.Page().casStart, 3);
    EXPECT_EQ(f.Page().casEnd, 8);
    f.Page().Button15Click();
    EXPECT_TRUE(f.Page().Button14->isEnabled());
    EXPECT_FALSE(f.Page().Search->isEnabled());
    EXPECT_TRUE(f.Transactions().empty());
}

// Error-count results of method m: CAS, invert, clock delay, and per lane a
// data delay and width.
void SetErrorResults(vex::PhaseSearchPage& page, int m, std::array<uint8_t, 4> cas, uint8_t invert, uint8_t clock,
                     std::array<uint8_t, 4> delays) {
    vex::PhaseSearchPage::LaneResults lanes;
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = {cas[lane], invert, clock, delays[lane], 5 + lane, 2};
    page.errorResults[m] = lanes;
}

TEST(PhaseSearchPage, SelectMethodShowsItsResultsAndWarnsOfDifferentCas) {
    PhaseSearchBench f;
    SetErrorResults(f.Page(), 2, {3, 5, 3, 3}, 1, 6, {0x10, 0x11, 0x12, 0x13});
    PhaseSearchBench::Pick(*f.Page().Select_Method, 2);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Warning!!Data bus CAS latency settings are different!!"});
    EXPECT_EQ(f.Page().B_SDR_CAS_LATN->Text(), "03");
    EXPECT_EQ(f.Page().B_SDR_CLK_DLY->Text(), "06");
    EXPECT_EQ(f.Page().B_SDR_CLK_INV->Text(), "01");
    EXPECT_EQ(f.Page().B_SDR_DLY[3]->Text(), "13");
    EXPECT_EQ(f.Page().B_Phase_Width[1]->Text(), "06");

    // One lane in use: nothing to compare.
    f.dialogs.ClearCalls();
    f.Page().Type1pcs1Mx16->SetChecked(true);
    f.Page().Select_MethodChange();
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_TRUE(f.Transactions().empty());
}

TEST(PhaseSearchPage, EachApplyWritesItsRecordAndAppliesTheTiming) {
    PhaseSearchBench f;
    SetErrorResults(f.Page(), 0, {3, 3, 3, 3}, 1, 2, {4, 5, 6, 7});
    SetErrorResults(f.Page(), 2, {5, 5, 5, 5}, 0, 3, {8, 9, 10, 11});
    f.Page().crcResults[0] = {5, 0, 1, 9, 4, 1};
    f.Page().crcResults[3] = {7, 1, 3, 12, 4, 1};
    f.Page().bestCrcMethod = 3;
    const auto timing = [](uint8_t type, uint8_t clock, std::array<uint8_t, 4> d) {
        return SdramWrites{{0, 0xA0, 4},    {4, 0xA5, type}, {4, 0xC0, clock}, {4, 0xC1, d[0]},
                      {4, 0xC2, d[1]}, {4, 0xC3, d[2]}, {4, 0xC4, d[3]}} + kApplyWrites;
    };

    f.Page().Button36Click();
    EXPECT_EQ(f.sdram->writes, timing(0x83, 0x0A, {4, 5, 6, 7}));

    f.sdram->writes.clear();
    f.ClearLogs();
    f.Page().Button33Click();
    EXPECT_TRUE(f.sdram->writes.empty()) << "no method selected";
    EXPECT_TRUE(f.Transactions().empty());

    f.Page().Select_Method->SetItemIndex(2);
    f.Page().Type1pcs1Mx16->SetChecked(true);
    f.Page().Button33Click();
    EXPECT_EQ(f.sdram->writes, timing(0x25, 0x03, {8, 8, 10, 11})) << "one 16-bit part: D1 takes D0's delay";

    f.sdram->writes.clear();
    f.Page().Type2pcs2Mx32->SetChecked(true);
    f.Page().Button37Click();
    EXPECT_EQ(f.sdram->writes, timing(0xC5, 0x01, {9, 9, 9, 9})) << "CRC: one delay to all four lanes";

    f.sdram->writes.clear();
    f.Page().Button35Click();
    EXPECT_EQ(f.sdram->writes, timing(0xC7, 0x0B, {12, 12, 12, 12}));
    EXPECT_EQ(f.sdram->active, (std::array<uint8_t, 6>{0xC7, 0x0B, 12, 12, 12, 12}));
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

TEST(PhaseSearchPage, PhaseVerifyScansWhileTheCrcHoldsAndTheDelaysStayInRange) {
    PhaseSearchBench f;
    f.sdram->Page(4)[0xC1] = 2;
    f.sdram->Page(4)[0xC2] = 5;
    f.sdram->Page(4)[0xC3] = 5;
    f.sdram->Page(4)[0xC4] = 5;
    f.Page().Button34Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Verification complete!!"});
    EXPECT_EQ(f.Page().V_Phase_L->Text(), "2") << "D0 reached 0 with the CRC still stable";
    EXPECT_EQ(f.Page().V_Phase_R->Text(), "1A") << "D1 to D3 reached 31";
    EXPECT_EQ(f.Page().V_Phase_Width->Text(), "5");
    EXPECT_EQ(f.sdram->active, (std::array<uint8_t, 6>{0, 0, 28, 31, 31, 31})) << "the last values tried stay";

    // A lane already at 0 gives L = 0 without a write; the right scan ends at
    // the first CRC that differs.
    PhaseSearchBench g;
    g.sdram->Page(4)[0xC1] = 0;
    g.sdram->Page(4)[0xC2] = 5;
    g.sdram->SetGoodDelays(0, 0, 0, 0, 0, 3);
    g.Page().Button34Click();
    EXPECT_EQ(g.Page().V_Phase_L->Text(), "0");
    EXPECT_EQ(g.Page().V_Phase_R->Text(), "3");
    EXPECT_EQ(g.Page().V_Phase_Width->Text(), "1");

    PhaseSearchBench h;
    h.sdram->crcZero = true;
    h.Page().V_Phase_L->SetText("7");
    h.Page().Button34Click();
    EXPECT_EQ(h.dialogs.Messages(), std::vector<std::string>{"Warning!!SDRAM access failed"});
    EXPECT_EQ(h.Page().V_Phase_L->Text(), "0");
}

TEST(PhaseSearchPage, CrcTestAndFreeze) {
    PhaseSearchBench f;
    f.Page().Button32Click();
    f.sdram->SetGoodDelays(0, 0, 0, 0, 1, 1);
    f.Page().Button32Click();
    f.sdram->crcZero = true;
    f.Page().Button32Click();
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{"CRC check Pass!!", "CRC check failed!!",
                                                              "Warning!!SDRAM access failed"}));
    f.sdram->writes.clear();
    f.Page().Button22Click();
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 3}, {3, 0xA1, 0x42}, {3, 0xC9, 0x08}}));
}

TEST(PhaseSearchPage, VivaflowParameters) {
    PhaseSearchBench f;
    f.sdram->status1 = 0x24;
    f.sdram->status2 = 0x33;
    const uint64_t slept = f.clock.SleptMs();
    f.Page().Button19Click();
    EXPECT_EQ(f.Page().Number->Text(), "3840");
    EXPECT_EQ(f.Page().Remain->Text(), "4");
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 3},    {3, 0xA1, 0x00}, {3, 0xA2, 0xC0}, {3, 0xC0, 32},
                                       {3, 0xC1, 32},   {3, 0xC2, 0x0F}, {3, 0xC3, 0x00}, {3, 0xC4, 64},
                                       {3, 0xC5, 4},    {0, 0xA0, 4},    {4, 0xB1, 0x88}, {4, 0xB0, 0x44}} +
                                   kApplyWrites + SdramWrites{{0, 0xA0, 3}, {3, 0xA1, 0x42}, {3, 0xB6, 0x01}}));
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{"BUF_W is overflow,\n try another Vivaflow Setting!",
                                                              "BUF_R is underflow,\n try another Vivaflow Setting!",
                                                              "FIFO is overflow,\n try another Vivaflow Setting!",
                                                              "FIFO is underflow,\n try another Vivaflow Setting!"}));
    EXPECT_EQ(f.clock.SleptMs() - slept, 2000u) << "the preamble's second and the status wait";

    f.dialogs.ClearCalls();
    f.sdram->status1 = 0;
    f.sdram->status2 = 0;
    f.Page().Length->SetText("200");
    f.Page().Bits6->SetChecked(true);
    f.Page().Button19Click();
    EXPECT_EQ(f.Page().Number->Text(), "1843") << "1280 x 1024 x 18 / 64 = 368640 words";
    EXPECT_EQ(f.Page().Remain->Text(), "40");
    EXPECT_TRUE(f.dialogs.Messages().empty());
    f.Page().Length->SetText("500");
    f.Page().Button19Click();
    EXPECT_EQ(f.Page().Remain->Text(), "140");
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Vivaflow remain is too large,\n try another Vivaflow length setting!"});

    f.dialogs.ClearCalls();
    f.sdram->writes.clear();
    f.ClearLogs();
    f.Page().Length->SetText("0");
    f.Page().Button19Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Vivaflow Length may not be 0."});
    EXPECT_TRUE(f.Transactions().empty());
}

TEST(PhaseSearchPage, MclkSetRoundsToTheSynthesizerStep) {
    PhaseSearchBench f;
    f.Page().Button31Click();
    EXPECT_EQ(f.Page().MCLK_Set->Text(), "166.360610961914");
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 1}, {1, 0xCD, 0}, {1, 0xCE, 0}, {1, 0xCF, 4}, {1, 0xC8, 174},
                                       {1, 0xC9, 11}} +
                                kApplyWrites));
    EXPECT_TRUE(f.dialogs.Messages().empty());

    f.sdram->writes.clear();
    f.Page().MCLK_Set->SetText("1");
    f.Page().Button31Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"MCLK is out of range, try another setting!"});
    EXPECT_EQ(f.sdram->writes, (SdramWrites{{0, 0xA0, 1}, {1, 0xCD, 0}, {1, 0xCE, 0}, {1, 0xCF, 4}} + kApplyWrites));
}

TEST(PhaseSearchPage, OdStartAddressPacksRowAndBank) {
    PhaseSearchBench f;
    f.Page().OD_bank_s->SetText("1");
    f.Page().OD_row_s->SetText("100");
    f.Page().OD_col_s->SetText("12");
    f.Page().Button26Click();
    EXPECT_EQ(f.sdram->writes,
              (SdramWrites{{0, 0xA0, 3}, {3, 0xC6, 3}, {3, 0xC7, static_cast<uint8_t>(100 * 8 + 3)}, {3, 0xC8, 12}} +
               kApplyWrites));
}

// The "Save all" block of a method no search measured: every cell empty but
// register 0xA2's, read from the scaler.
std::string UnmeasuredBlock(const std::string& control1) {
    return "SDR_CAS_LATN,,\nSDR_CAS_LATN_D0,,\nSDR_CAS_LATN_D1,,\nSDR_CAS_LATN_D2,,\nSDR_CAS_LATN_D3,,\n"
           "SDR_CLK_DLY,,\nSDR_CLK_INV,,\nSDR_D0_DLY,,D0_Phase_Width,,\nSDR_D1_DLY,,D1_Phase_Width,,\n"
           "SDR_D2_DLY,,D2_Phase_Width,,\nSDR_D3_DLY,,D3_Phase_Width,,\n"
           "\nRegister Settings,\nPage 4,\nAddress,Register name,Value(Hex),\n0xA2,SDR_CTRL1," +
           control1 +
           ",\n0xA5,SDR_MEM_TYPE,,\n0xC0,SDR_CLK_DELAY,,\n0xC1,SDR_DATA_DELAY_0,,\n0xC2,SDR_DATA_DELAY_1,,\n"
           "0xC3,SDR_DATA_DELAY_2,,\n0xC4,SDR_DATA_DELAY_3,,\n\n";
}

TEST(PhaseSearchPage, SaveAllWritesTheResultFile) {
    PhaseSearchBench f;
    f.sdram->Page(4)[0xA2] = 0x64;
    SetErrorResults(f.Page(), 1, {3, 3, 3, 3}, 0, 1, {0x0A, 0x0B, 0x0C, 0x0D});
    f.Page().bestErrorMethod = 1;
    f.Page().R_Logname->SetText("run1");
    f.Page().Button17Click();
    EXPECT_TRUE(f.dialogs.Messages().empty());

    const std::string registers = "\nRegister Settings,\nPage 4,\nAddress,Register name,Value(Hex),\n"
                                  "0xA2,SDR_CTRL1,0x64,\n";
    const std::string empty = UnmeasuredBlock("0x64");
    const std::string best = "SDR_CAS_LATN,0x 3,\nSDR_CAS_LATN_D0,0x 3,\nSDR_CAS_LATN_D1,0x 3,\n"
                             "SDR_CAS_LATN_D2,0x 3,\nSDR_CAS_LATN_D3,0x 3,\nSDR_CLK_DLY,0x 1,\nSDR_CLK_INV,0x 0,\n"
                             "SDR_D0_DLY,0x A,D0_Phase_Width,0x 5,\nSDR_D1_DLY,0x B,D1_Phase_Width,0x 6,\n"
                             "SDR_D2_DLY,0x C,D2_Phase_Width,0x 7,\nSDR_D3_DLY,0x D,D3_Phase_Width,0x 8,\n" +
                             registers +
                             "0xA5,SDR_MEM_TYPE,0x83,\n0xC0,SDR_CLK_DELAY,0x 1,\n0xC1,SDR_DATA_DELAY_0,0x A,\n"
                             "0xC2,SDR_DATA_DELAY_1,0x B,\n0xC3,SDR_DATA_DELAY_2,0x C,\n0xC4,SDR_DATA_DELAY_3,0x D,\n\n";
    std::string expected = "Test name,run1,\nBest Phase Result,Method 1,\nPhase fine tune parameter,,Phase_Width,\n" +
                           best + "Phase Performance,\n";
    for (int m = 0; m < 8; ++m) {
        expected.append("Phase Result,Method ").append(std::to_string(m));
        expected.append(",\nPhase fine tune parameter,,Phase_Width,\n").append(m == 1 ? best : empty);
    }
    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "Phase Result-MCU-run1.csv"), expected);
}

// Before any search has measured a method there is no result: the fields
// stay empty, no "Apply" writes a timing nobody measured (once all zero),
// and "Save all" leaves the result cells empty instead of saving zeros.
TEST(PhaseSearchPage, AResultNoSearchMeasuredIsShownEmptyAppliedNowhereAndSavedEmpty) {
    PhaseSearchBench f;
    f.sdram->Page(4)[0xA2] = 0x64;
    const std::pair<const char*, std::function<void(vex::PhaseSearchPage&)>> applies[] = {
        {"Apply (Good Phase)", [](vex::PhaseSearchPage& p) { p.Button36Click(); }},
        {"Apply (Best Phase)",
         [](vex::PhaseSearchPage& p) {
             PhaseSearchBench::Pick(*p.Select_Method, 2);
             p.Button33Click();
         }},
        {"Apply (CRC Good Phase)", [](vex::PhaseSearchPage& p) { p.Button37Click(); }},
        {"Apply (CRC Best Phase)", [](vex::PhaseSearchPage& p) { p.Button35Click(); }},
    };
    for (const auto& [name, apply] : applies) {
        SCOPED_TRACE(name);
        f.dialogs.ClearCalls();
        f.ClearLogs();
        apply(f.Page());
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{kNoResult});
        EXPECT_TRUE(f.Transactions().empty()) << "not even the MCU halted";
    }
    for (ui::Edit* field :
         {f.Page().B_SDR_CAS_LATN, f.Page().B_SDR_CLK_DLY, f.Page().B_SDR_DLY[0], f.Page().B_Phase_Width[3]}) {
        EXPECT_EQ(field->Text(), "") << "Method2 selected, never measured";
    }

    f.dialogs.ClearCalls();
    f.Page().R_Logname->SetText("none");
    f.Page().Button17Click();
    EXPECT_TRUE(f.dialogs.Messages().empty());
    std::string expected = "Test name,none,\nBest Phase Result,,\nPhase fine tune parameter,,Phase_Width,\n" +
                           UnmeasuredBlock("0x64") + "Phase Performance,\n";
    for (int m = 0; m < 8; ++m) {
        expected += "Phase Result,Method " + std::to_string(m) + ",\nPhase fine tune parameter,,Phase_Width,\n" +
                    UnmeasuredBlock("0x64");
    }
    EXPECT_EQ(PhaseSearchBench::Read(f.LogFolder() / "Phase Result-MCU-none.csv"), expected);
}

TEST(PhaseSearchPage, SaveAllRefusesALogNameThatLeavesTheFolderOrAFileItCannotMake) {
    PhaseSearchBench f;
    f.Page().R_Logname->SetText("../x");
    f.Page().Button17Click();
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_FALSE(std::filesystem::exists(f.LogFolder().parent_path() / "x.csv"));

    f.dialogs.ClearCalls();
    f.Page().R_Logname->SetText("ok");
    std::filesystem::create_directory(f.LogFolder() / "Phase Result-MCU-ok.csv");
    f.Page().Button17Click();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find("Phase Result-MCU-ok.csv"), std::string::npos);
    EXPECT_TRUE(f.Transactions().empty()) << "stopped before the MCU is halted";
}

// An access the link reports as failed stops every action of the tab with a
// message naming it, and no success or measurement is shown after it (a
// silent port once read as a stable CRC: "CRC check Pass!!").
TEST(PhaseSearchPage, AFailedAccessStopsEachActionWithoutASuccess) {
    using Link = board::SimBoard::Link;
    using Page = vex::PhaseSearchPage;
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        std::function<void(Page&)> act;
        std::string message;  // empty: "... stopped: " at a place the test does not pin
    };
    // 0xA4 takes two writes per timing apply: the fault comes at apply n.
    const auto atApply = [](MidRunFault fault, int n) { return LinkFailure::At(fault, 0xA4, 2 * n - 1); };
    const Case cases[] = {
        {"Preliminary search, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](Page& p) { p.Phase_search_1stClick(); }, "Preliminary search stopped: writing register 0xA0 failed. No log was written."},
        {"error-count Fine tune, debug slave gone mid-sweep", vex::kCommIic, atApply(MidRunFault::DebugSlaveGone, 3),
         [](Page& p) { p.SearchClick(); }, ""},
        {"CRC Fine tune, bridge replies lost mid-sweep", vex::kCommUsb, atApply(MidRunFault::BridgeRepliesLost, 3),
         [](Page& p) { p.Button13Click(); }, "Fine tune stopped: reading register 0xB5 failed. No log was written."},
        {"Apply, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](Page& p) {
             SetErrorResults(p, 0, {3, 3, 3, 3}, 0, 0, {1, 1, 1, 1});
             p.Button36Click();
         },
         "Apply stopped: writing register 0xA0 failed."},
        {"Phase verify, debug slave gone at its second apply", vex::kCommIic, atApply(MidRunFault::DebugSlaveGone, 2),
         [](Page& p) { p.Button34Click(); }, ""},
        {"CRC test, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](Page& p) { p.Button32Click(); }, "CRC test stopped: reading register 0x10 failed."},
        {"freeze on, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb), [](Page& p) { p.Button21Click(); },
         "freeze on stopped: writing register 0xA0 failed."},
        {"Vivaflow para, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](Page& p) { p.Button19Click(); }, "Vivaflow para stopped: writing register 0xA0 failed."},
        {"OD start addr, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](Page& p) { p.Button26Click(); }, "OD start addr stopped: writing register 0xA0 failed."},
        {"MCLK Set, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](Page& p) { p.Button31Click(); }, "MCLK Set stopped: writing register 0xA0 failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseSearchBench f(c.link);
        f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
        f.SetUp("3", "4", "1000", "l");
        f.Page().V_Phase_L->SetText("7");
        const auto fault = c.failure.Start(f.board);
        c.act(f.Page());
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), c.message);
        for (const std::string& message : f.dialogs.Messages()) {
            for (const char* success : {"Test OK", "Pass", "complete", "Best ", "Good Phase"}) {
                EXPECT_EQ(message.find(success), std::string::npos) << message;
            }
        }
        EXPECT_EQ(f.Page().T_SDR_CAS_LATN->Text(), "");
        EXPECT_EQ(f.Page().CB_SDR_CAS_LATN->Text(), "");
        EXPECT_EQ(f.Page().B_SDR_CAS_LATN->Text(), "");
        // A verify the link stopped shows no window (not one of width 0);
        // the other actions leave the earlier verify's as it was.
        const bool verify = std::string(c.name).rfind("Phase verify", 0) == 0;
        EXPECT_EQ(f.Page().V_Phase_L->Text(), verify ? "" : "7") << "no verify result";
    }
}

// "Save all" that fails at its register read saves nothing: the previous
// result file stays byte for byte, and without one no file is left behind.
TEST(PhaseSearchPage, SaveAllThatFailsLeavesTheFolderAsItWas) {
    for (const bool previous : {true, false}) {
        SCOPED_TRACE(previous ? "a previous result" : "no previous result");
        PhaseSearchBench f(vex::kCommUsb);
        f.Page().R_Logname->SetText("keep");
        const std::filesystem::path path = f.LogFolder() / "Phase Result-MCU-keep.csv";
        if (previous) testing_support::WriteBytes(path, "the previous result\n");
        const auto entries = [&] {
            std::vector<std::string> names;
            if (!std::filesystem::exists(f.LogFolder())) return names;
            for (const auto& e : std::filesystem::directory_iterator(f.LogFolder())) names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = entries();
        f.board.SetLinkConnected(board::SimBoard::Link::Usb, false);
        f.Page().Button17Click();
        EXPECT_EQ(f.dialogs.Messages().back(), "Save all stopped: writing register 0xA0 failed.");
        EXPECT_EQ(entries(), before);
        if (previous) {
            EXPECT_EQ(PhaseSearchBench::Read(path), "the previous result\n");
        }
    }
}

// Every file of the log folder and its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = testing_support::Contents(entry.path());
    }
    return files;
}

// The method a phase log belongs to ("D0-method-3-run.txt" is method 3's).
int MethodOfLog(const std::string& name) {
    const std::string mark = "-method-";
    const size_t at = name.find(mark);
    return at == std::string::npos ? -1 : name[at + mark.size()] - '0';
}

// A Fine tune the link or the scaler stops writes the logs of each method it
// finished, whole, as that method ended: they are on disk while the method it
// stops in runs (so a program ended then keeps them too). The method it
// stopped in and those it did not reach keep an earlier search's logs byte
// for byte, nothing else is added to the folder, and the message names the
// methods whose logs were written. A CRC search that meets an all-zero
// capture at a method's first point ends there with the same logs.
TEST(PhaseSearchPage, AStoppedSearchKeepsTheLogsOfTheMethodsItFinishedAndNoOthers) {
    enum class Stop { BoardOff, LinkGone, ScalerBusy, SdramZero };
    // CAS 3 at MCLK 1000 gives 5 points a method; the sweep's first apply
    // comes before them, so apply 14 is the third point of method 2.
    const struct {
        const char* name;
        bool crc;
        Stop stop;
        int apply;  // the apply the stop comes in
        std::vector<int> finished;
        std::string told;
    } cases[] = {
        {"error-count, board off the port", false, Stop::BoardOff, 1, {}, "No log was written."},
        {"error-count, link gone at method 0's second point", false, Stop::LinkGone, 3, {}, "No log was written."},
        {"error-count, link gone in method 2", false, Stop::LinkGone, 14, {0, 1},
         "Only the logs of methods 0 and 1 were written."},
        {"error-count, scaler busy in method 2", false, Stop::ScalerBusy, 14, {0, 1},
         "Only the logs of methods 0 and 1 were written."},
        {"CRC, link gone in method 1", true, Stop::LinkGone, 7, {0}, "Only the logs of method 0 were written."},
        {"CRC, link gone in method 2", true, Stop::LinkGone, 14, {0, 1},
         "Only the logs of methods 0 and 1 were written."},
        {"CRC, all-zero capture at method 2's first point", true, Stop::SdramZero, 12, {0, 1}, ""},
    };
    // Each method works at other delays, so each method's log is its own.
    const auto prepare = [](PhaseSearchBench& bench) {
        for (int m = 0; m < vex::kPhaseMethods; ++m) bench.sdram->SetGoodDelays(0, 3, 0, m, m % 3, 3);
        bench.SetUp("3", "4", "1000", "run");
    };
    const auto search = [](PhaseSearchBench& bench, bool crc) {
        crc ? bench.Page().Button13Click() : bench.Page().SearchClick();
    };
    // What a whole Fine tune of each kind logs on that board.
    std::map<std::string, std::string> whole[2];
    for (const bool crc : {false, true}) {
        PhaseSearchBench g;
        prepare(g);
        search(g, crc);
        for (const auto& [name, text] : FolderFiles(g.LogFolder())) {
            if (MethodOfLog(name) >= 0) whole[crc][name] = text;
        }
        ASSERT_EQ(whole[crc].size(), 32u);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseSearchBench f;
        prepare(f);
        for (const auto& [name, text] : whole[c.crc]) {
            testing_support::WriteBytes(f.LogFolder() / name, "an earlier search's " + name + "\n");
        }
        std::map<std::string, std::string> expected = FolderFiles(f.LogFolder());
        for (const auto& [name, text] : whole[c.crc]) {
            if (std::count(c.finished.begin(), c.finished.end(), MethodOfLog(name)) > 0) expected[name] = text;
        }

        std::optional<std::map<std::string, std::string>> atStop;
        const std::function<void()> gone = testing_support::DebugSlaveGoesSilent(f.board);
        std::unique_ptr<testing_support::FaultOnWrite> fault;
        if (c.stop == Stop::BoardOff) {
            f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
        } else {
            fault = std::make_unique<testing_support::FaultOnWrite>(
                f.board, 0xA4, std::nullopt,
                [&] {
                    atStop = FolderFiles(f.LogFolder());
                    if (c.stop == Stop::LinkGone) gone();
                    if (c.stop == Stop::ScalerBusy) f.sdram->stuckBusy = true;
                    if (c.stop == Stop::SdramZero) f.sdram->crcZero = true;
                },
                2 * c.apply - 1);
        }
        search(f, c.crc);
        fault.reset();
        EXPECT_EQ(FolderFiles(f.LogFolder()), expected);
        if (atStop) {
            EXPECT_EQ(*atStop, expected) << "on disk while the stopped method ran";
        }
        ASSERT_FALSE(f.dialogs.Messages().empty());
        const std::string told = f.dialogs.Messages().back();
        if (c.stop == Stop::SdramZero) {
            EXPECT_EQ(f.dialogs.Messages().front(), "Warning!!SDRAM access failed");
        } else if (c.stop == Stop::ScalerBusy) {
            EXPECT_EQ(told, std::string(vex::kTimingNotApplied) + " " + c.told);
        } else {
            testing_support::ExpectStoppedMessage(f.dialogs.Messages(), "");
            EXPECT_TRUE(told.ends_with(". " + c.told)) << told;
        }
    }
}

// A CRC search whose very first capture is all zero (the SDRAM access
// failed) measured nothing: the logs of an earlier search of the same name
// stay byte for byte, and nothing is added to the folder.
TEST(PhaseSearchPage, ACrcSearchThatMeasuredNothingLeavesTheEarlierLogsAsTheyWere) {
    for (const bool fineTune : {false, true}) {
        SCOPED_TRACE(fineTune ? "Fine tune" : "Preliminary search");
        PhaseSearchBench f;
        f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
        f.SetUp("3", "4", "1000", "run");
        const auto search = [&] { fineTune ? f.Page().Button13Click() : f.Page().Button12Click(); };
        search();
        const auto earlier = FolderFiles(f.LogFolder());
        ASSERT_EQ(std::count_if(earlier.begin(), earlier.end(),
                                [](const auto& file) { return file.first.find("-method-") != std::string::npos; }),
                  fineTune ? 32 : 4);
        f.sdram->crcZero = true;
        f.dialogs.ClearCalls();
        search();
        ASSERT_FALSE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.dialogs.Messages().front(), "Warning!!SDRAM access failed");
        EXPECT_EQ(FolderFiles(f.LogFolder()), earlier);
    }
}

// A full disk: the logs that cannot be written are named, the results of the
// search are still shown, and each earlier log stays whole.
TEST(PhaseSearchPage, ALogThatCannotBeWrittenIsTold) {
    PhaseSearchBench f;
    f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
    f.SetUp("3", "4", "1000", "full");
    const std::filesystem::path d0 = f.LogFolder() / "D0-method-0-full.txt";
    testing_support::WriteBytes(d0, "an earlier log\n");
    {
        // Room for a header and a line or two, not for a whole lane's log.
        const testing_support::FileSizeLimit disk(100);
        f.Page().Phase_search_1stClick();
    }
    std::string expected = "Not every log of the search could be written:";
    for (int lane = 0; lane < 4; ++lane) {
        const std::filesystem::path log = f.LogFolder() / ("D" + std::to_string(lane) + "-method-0-full.txt");
        expected += "\nCannot write " + log.string() + ": File too large";
    }
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{expected, "Test OK"}));
    EXPECT_EQ(f.Page().T_SDR_DLY[0]->Text(), "02") << "the search's results stand";
    EXPECT_EQ(testing_support::Contents(d0), "an earlier log\n");
    const auto files = FolderFiles(f.LogFolder());
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const auto& file) { return file.first.find("full") != std::string::npos; }),
              1)
        << "no log and no temporary file besides the earlier one";
}

// A CRC search whose sweep met an all-zero capture (the SDRAM access
// failed) shows "Warning!!SDRAM access failed" and no "Test OK", and then
// only what it measured: each method it finished over all its points, the
// method it stopped in over the points before the stop, and nothing of the
// methods it did not reach (they held an earlier search's records). A
// search stopped at its first point shows no result at all, and "Apply"
// beside its fields writes none.
// Delays 0-4 at MCLK 1000, lane D0 working at 1-3 with clock delay 0, at
// 0-3 with 5 and at 0 alone with 7: method 0 takes 2 + 3 x 6 + 2 = 22
// captures, methods 1-4 and 6 take 30 each (stable everywhere).
TEST(PhaseSearchPage, ACrcSearchTheSdramAccessStoppedShowsOnlyWhatItMeasured) {
    const std::string warning = "Warning!!SDRAM access failed";
    const struct {
        const char* name;
        bool fineTune;
        int zeroAfter;  // captures of the search before every capture reads 00 00 00
        std::vector<std::string> messages;
        std::vector<std::string> fields;  // C_ or CB_ afterwards
        std::optional<std::array<uint8_t, 6>> applied;  // what their "Apply" puts in effect
    } cases[] = {
        {"Preliminary search, at its first capture", false, 0, {warning}, {"", "", ""}, std::nullopt},
        {"Preliminary search, at its third point", false, 2 + 6,
         {warning, "CRC Good Phase is 0x0", "CRC Phase Width is 0x0"}, {"03", "00", "00"},
         std::array<uint8_t, 6>{0x83, 0, 0, 0, 0, 0}},
        {"Fine tune, at its first capture", true, 0, {warning}, {"", "", "", "", ""}, std::nullopt},
        {"Fine tune, at the third point of its third method", true, 22 + 30 + 2 * 6,
         {warning, "Best Phase Width is 0x3", "Best Method is 0x0"}, {"03", "02", "00", "00", "03"},
         std::array<uint8_t, 6>{0x83, 0, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseSearchBench f;
        f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
        f.sdram->SetGoodDelays(0, 3, 0, 5, 0, 3);
        f.sdram->SetGoodDelays(0, 3, 0, 7, 0, 0);
        f.SetUp("3", "4", "1000", "zero");
        auto& p = f.Page();
        const std::vector<ui::Edit*> fields =
            c.fineTune ? std::vector<ui::Edit*>{p.CB_SDR_CAS_LATN, p.CB_SDR_D_DLY, p.CB_SDR_CLK_DLY, p.CB_SDR_CLK_INV,
                                                p.CB_CRC_Phase_Width}
                       : std::vector<ui::Edit*>{p.C_SDR_CAS_LATN, p.C_SDR_D_DLY, p.C_CRC_Phase_Width};
        const auto search = [&] { c.fineTune ? p.Button13Click() : p.Button12Click(); };
        search();  // the earlier search: method 5 is the best, width 4
        ASSERT_EQ(fields[0]->Text(), "03");
        f.dialogs.ClearCalls();
        f.sdram->crcZeroAfter = f.sdram->captures + c.zeroAfter;
        search();
        EXPECT_EQ(f.dialogs.Messages(), c.messages);
        std::vector<std::string> shown;
        for (ui::Edit* field : fields) shown.push_back(field->Text());
        EXPECT_EQ(shown, c.fields);

        f.dialogs.ClearCalls();
        f.sdram->writes.clear();
        c.fineTune ? p.Button35Click() : p.Button37Click();
        if (c.applied) {
            EXPECT_EQ(f.sdram->active, *c.applied);
            EXPECT_TRUE(f.dialogs.Messages().empty());
        } else {
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{kNoResult});
            EXPECT_TRUE(f.sdram->writes.empty());
        }
    }
}

// A search the link or the scaler stopped measured nothing it shows: after
// its stop message the fields it fills are empty rather than showing an
// earlier search's result, and "Apply" beside them writes none of it (the
// error-count Fine tune's method selection is dropped with its fields).
TEST(PhaseSearchPage, ASearchTheLinkOrTheScalerStoppedShowsNoEarlierResult) {
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    using Page = vex::PhaseSearchPage;
    struct Search {
        const char* name;
        int link;  // its link failure: the debug slave gone on the printer port, the replies lost on the bridge
        std::function<void(Page&)> run;
        std::function<std::vector<ui::Edit*>(Page&)> fields;
        std::function<void(Page&)> apply;  // "Apply" beside the fields
        bool applyTells;                   // false: it has no method selected and does nothing
    };
    const Search searches[] = {
        {"error-count Preliminary search", vex::kCommIic, [](Page& p) { p.Phase_search_1stClick(); },
         [](Page& p) { return std::vector<ui::Edit*>{p.T_SDR_CAS_LATN, p.T_SDR_DLY[0], p.T_Phase_Width[0]}; },
         [](Page& p) { p.Button36Click(); }, true},
        {"error-count Fine tune", vex::kCommUsb, [](Page& p) { p.SearchClick(); },
         [](Page& p) {
             return std::vector<ui::Edit*>{p.B_SDR_CAS_LATN, p.B_SDR_CLK_DLY, p.B_SDR_DLY[0], p.B_Phase_Width[0],
                                           p.T_SDR_CAS_LATN};
         },
         [](Page& p) { p.Button33Click(); }, false},
        {"CRC Preliminary search", vex::kCommUsb, [](Page& p) { p.Button12Click(); },
         [](Page& p) { return std::vector<ui::Edit*>{p.C_SDR_CAS_LATN, p.C_SDR_D_DLY, p.C_CRC_Phase_Width}; },
         [](Page& p) { p.Button37Click(); }, true},
        {"CRC Fine tune", vex::kCommIic, [](Page& p) { p.Button13Click(); },
         [](Page& p) {
             return std::vector<ui::Edit*>{p.CB_SDR_CAS_LATN, p.CB_SDR_D_DLY, p.CB_SDR_CLK_DLY, p.CB_CRC_Phase_Width};
         },
         [](Page& p) { p.Button35Click(); }, true},
    };
    for (const Search& search : searches) {
        for (const bool linkFails : {true, false}) {  // else the scaler stays busy from the third apply on
            SCOPED_TRACE(std::string(search.name) + (linkFails ? ", link failed" : ", scaler busy"));
            PhaseSearchBench f(search.link);
            f.sdram->SetGoodDelays(0, 3, 0, 0, 1, 3);
            f.SetUp("3", "4", "1000", "stop");
            // The earlier search, complete (after the Good Phase the Fine tune's method 0 replaces).
            if (std::string(search.name) == "error-count Fine tune") f.Page().Phase_search_1stClick();
            search.run(f.Page());
            for (ui::Edit* field : search.fields(f.Page())) ASSERT_NE(field->Text(), "");
            f.dialogs.ClearCalls();
            std::unique_ptr<testing_support::FaultOnWrite> fault;
            if (linkFails) {
                const MidRunFault gone =
                    search.link == vex::kCommUsb ? MidRunFault::BridgeRepliesLost : MidRunFault::DebugSlaveGone;
                fault = LinkFailure::At(gone, 0xA4, 5).Start(f.board);
            } else {
                f.sdram->stuckAfterApplies = f.sdram->applies + 2;
            }
            search.run(f.Page());
            ASSERT_EQ(f.dialogs.Messages().size(), 1u);
            if (linkFails) {
                testing_support::ExpectStoppedMessage(f.dialogs.Messages(), "");
            } else {
                EXPECT_EQ(f.dialogs.Messages()[0], std::string(vex::kTimingNotApplied) + " No log was written.");
            }
            for (ui::Edit* field : search.fields(f.Page())) {
                EXPECT_EQ(field->Text(), "") << field->objectName().toStdString();
            }
            EXPECT_EQ(f.Page().Select_Method->ItemIndex(), -1) << "no method selected without a result";

            fault.reset();
            f.dialogs.ClearCalls();
            f.sdram->writes.clear();
            search.apply(f.Page());
            EXPECT_TRUE(f.sdram->writes.empty());
            EXPECT_EQ(f.dialogs.Messages(),
                      search.applyTells ? std::vector<std::string>{kNoResult} : std::vector<std::string>{});
        }
    }
}

// A verify the scaler stopped, at its first apply or in either scan (a
// timing it did not take over), found no window: after the message the
// three fields are empty, not an earlier verify's window.
TEST(PhaseSearchPage, AVerifyTheScalerStoppedShowsNoEarlierWindow) {
    const struct {
        const char* name;
        int appliesBefore;  // applies the verify gets taken over before the scaler stays busy
    } cases[] = {{"at its first apply", 0}, {"in the left scan", 1}, {"in the right scan", 1 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseSearchBench f;
        const auto delays = [&] {
            for (const auto& [reg, value] : {std::pair{0xC1, 2}, std::pair{0xC2, 5}, std::pair{0xC3, 5},
                                             std::pair{0xC4, 5}}) {
                f.sdram->Page(4)[reg] = static_cast<uint8_t>(value);
            }
        };
        delays();
        f.Page().Button34Click();  // the earlier verify: 2, 1A, 5
        ASSERT_EQ(f.Page().V_Phase_Width->Text(), "5");
        f.dialogs.ClearCalls();
        delays();
        f.sdram->stuckAfterApplies = f.sdram->applies + c.appliesBefore;
        f.Page().Button34Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{vex::kTimingNotApplied});
        for (ui::Edit* field : {f.Page().V_Phase_L, f.Page().V_Phase_R, f.Page().V_Phase_Width}) {
            EXPECT_EQ(field->Text(), "");
        }
    }
}

}  // namespace
