// The Control Register tab's timing panel: the decoding of register sets into
// field texts, the reads of the larger models end to end, and "Measure",
// the measure source and the input list on the simulated board.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/TimingDecoding.h"
#include "bench/TimingInformationPanel.h"
#include "board/ScalerTiming.h"
#include "device/TimingRegisters.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "ui/GeneralNumber.h"

namespace {

using testing_support::MainWindowBench;
using Registers = std::vector<std::pair<uint8_t, uint8_t>>;
using Texts = std::vector<std::pair<vex::TimingField, std::string>>;

// GeneralNumber keeps 15 significant digits and drops trailing zeros. For example, 24000000 /
// 420000 = 57.142857142857142… is cut to 57.1428571428571. A float 24.576 widened to long double
// shows its float rounding as 24.576000213623. Negative zero prints as "0", and the second
// argument is the decimal separator.
TEST(GeneralNumber, FifteenSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(ui::GeneralNumber(30.0L, '.'), "30");
    EXPECT_EQ(ui::GeneralNumber(24000000.0L / 420000, '.'), "57.1428571428571");
    EXPECT_EQ(ui::GeneralNumber(static_cast<long double>(24.576f), '.'), "24.576000213623");
    EXPECT_EQ(ui::GeneralNumber(192.5859375L, ','), "192,5859375");
    EXPECT_EQ(ui::GeneralNumber(-0.0L, '.'), "0");
}

// One decoding case. Only the fields listed in expected are checked. Fields in red must have their
// red flag set to true and fields in black must have it set to false; any field in neither list
// has its flag left unchecked.
struct DecodeCase {
    const char* name;
    int scalerType;
    int crystalItem;
    Registers registers;
    Texts expected;
    std::vector<vex::TimingField> red;
    std::vector<vex::TimingField> black;
};

// PH = 800 (0x52/0x53) and PV = 525 (0x54/0x55).
const Registers kPeriods = {{0x52, 0x03}, {0x53, 0x1F}, {0x54, 0x02}, {0x55, 0x0C}};

// Takes base by value and appends more after it. Because the loop below stores registers in order,
// a later pair for the same register wins: in the failed-measurement case, 0x52 ends as 0x23, not
// 0x03.
Registers With(Registers base, const Registers& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The period registers read as the 16-bit value plus one: 0x031F = 799 gives 800, and 0x03E7 = 999
// gives 1000. The frequency cases follow from these. Item 0's 24 MHz / 800 gives 30, and 24 MHz /
// (800 × 525) gives 57.1428571428571.
TEST(TimingDecoding, RegisterSetsGiveTheFieldTexts) {
    using namespace vex;
    const DecodeCase cases[] = {
        {"no lock and abnormal frame sync", 1, 0, {{0x02, 0x83}},
         {{kFieldAdcPll, "Non-lock"}, {kFieldFrameSync, "Abnormal"}}, {kFieldAdcPll, kFieldFrameSync}, {}},
        {"locked", 1, 0, {{0x02, 0x00}}, {{kFieldAdcPll, "Normal"}, {kFieldFrameSync, "Normal"}}, {},
         {kFieldAdcPll, kFieldFrameSync, kFieldMeasureResult}},
        {"digital source", 1, 0, {{0x47, 0x01}},
         {{kFieldSyncSource, "From HS"}, {kFieldHCount, "Input Clock"}, {kFieldVCount, "ENA"}}, {}, {}},
        {"periods and frequencies at 24 MHz", 2, 0, kPeriods,
         {{kFieldHPeriod, "800"}, {kFieldVPeriod, "525"}, {kFieldHFreq, "30"}, {kFieldVFreq, "57.1428571428571"},
          {kFieldMeasureResult, "Normal"}}, {}, {}},
        {"the 24.576 MHz crystal is single precision", 2, 1, {{0x52, 0x03}, {0x53, 0xE7}},
         {{kFieldHPeriod, "1000"}, {kFieldHFreq, "24.576000213623"}}, {}, {}},
        {"display clock from the page, 24.576 MHz", 3, 1, {{0xAE, 62}, {0xAF, 0x02}, {0xB5, 0}, {0xB6, 0}},
         {{kFieldDCLK, "196.608001708984"}}, {}, {}},
        {"display clock with an offset", 3, 0, {{0xAE, 62}, {0xAF, 0x02}, {0xB1, 0x00}, {0xB5, 0x00}, {0xB6, 100}},
         {{kFieldDCLK, "192.5859375"}}, {}, {}},
        {"display clock with a negative offset and post divider 2", 3, 0,
         {{0xAE, 62}, {0xAF, 0x12}, {0xB1, 0x04}, {0xB5, 0x00}, {0xB6, 0x80}}, {{kFieldDCLK, "95.625"}}, {}, {}},
        {"vertical total", 0, 0,
         With(kPeriods, {{0x0F, 0x01}, {0x10, 0xE0}, {0x3A, 0x00}, {0x3B, 0x0F}, {0x3C, 0x03}, {0x3D, 0x0F}}),
         {{kFieldIVCL, "480"}, {kFieldDVAS, "15"}, {kFieldDVAE, "783"}, {kFieldDVTL, "840"}}, {}, {}},
        {"group A has no sync result nor VGA polarity", 1, 0, {{0x4C, 0x30}, {0x50, 0x40}},
         {{kFieldSyncResult, "N/A"}, {kFieldVgaHPolarity, "N/A"}}, {}, {}},
        {"group B", 4, 0, {{0x4C, 0x30}, {0x50, 0x40}, {0x05, 0x04}, {0x54, 0x40}},
         {{kFieldSyncResult, "Serr.CS"}, {kFieldVgaHPolarity, "Negative"}, {kFieldInputFormat, "TMDS"},
          {kFieldHPolarity, "Positive"}, {kFieldVPolarity, "Negative"}}, {}, {}},
        {"capture window of group D", 9, 0, {{0x14, 0x31}, {0x15, 0x00}, {0x17, 0x20}, {0x18, 0x52}, {0x1B, 0x10}},
         {{kFieldIHCS, "258"}, {kFieldIHCW, "800"}, {kFieldIVCS, "512"}, {kFieldIVCL, "1296"}}, {}, {}},
        {"a failed measurement empties its fields", 2, 0, With(kPeriods, {{0x52, 0x23}, {0x47, 0x01}}),
         {{kFieldMeasureResult, "Error"}, {kFieldVgaHPolarity, ""}, {kFieldHPeriod, ""}, {kFieldVPeriod, ""},
          {kFieldHHighPeriod, ""}, {kFieldVHighPeriod, ""}, {kFieldHCount, ""}, {kFieldVCount, ""},
          {kFieldHFreq, ""}, {kFieldVFreq, ""}, {kFieldAdcPll, "Normal"}, {kFieldSyncSource, "From HS"},
          {kFieldSyncResult, "No Signal"}},
         {kFieldMeasureResult}, {}},
    };
    // SCOPED_TRACE tags every failure with the case name, since all cases share one test body.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        vex::TimingInputs in;
        in.scalerType = c.scalerType;
        in.crystalMHz = vex::CrystalMHz(c.crystalItem);
        // Only the listed registers are stored in the page; every other register keeps whatever
        // default TimingInputs gives it.
        for (const auto& [reg, value] : c.registers) in.page[reg] = value;
        const vex::TimingTexts out = vex::DecodeTiming(in);
        for (const auto& [field, text] : c.expected) {
            // ASSERT_TRUE returns from the whole test, not only from this case, so the text is
            // never read from an empty optional.
            ASSERT_TRUE(out.fields[field].has_value()) << "field " << field;
            EXPECT_EQ(out.fields[field]->text, text) << "field " << field;
        }
        // red is compared as an optional<bool>, so an unset flag fails both the red and the black
        // checks.
        for (const auto field : c.red) EXPECT_EQ(out.fields[field]->red, std::optional<bool>(true)) << field;
        for (const auto field : c.black) EXPECT_EQ(out.fields[field]->red, std::optional<bool>(false)) << field;
    }
}

// The inputs here hold no registers, so the capture line count is 0 for scaler type 0. The decoder
// then leaves DVTL unset, and the text already in shown is kept.
TEST(TimingDecoding, AZeroCaptureLineCountOrAnUnknownModelKeepsWhatIsShown) {
    vex::TimingInputs in;
    in.scalerType = 0;
    in.shown[vex::kFieldDVTL] = "840";
    EXPECT_FALSE(vex::DecodeTiming(in).fields[vex::kFieldDVTL].has_value()) << "capture lines 0";

    // Type 11 is outside the known models, so the model-specific fields (IHCS, DCLK) stay unset
    // even though shown holds texts for them.
    in.scalerType = 11;
    in.shown[vex::kFieldIHCS] = "7";
    in.shown[vex::kFieldDCLK] = "99";
    const vex::TimingTexts out = vex::DecodeTiming(in);
    EXPECT_FALSE(out.fields[vex::kFieldIHCS].has_value());
    EXPECT_FALSE(out.fields[vex::kFieldDCLK].has_value());
    EXPECT_TRUE(out.fields[vex::kFieldHPeriod].has_value()) << "the common fields are still decoded";

    // Texts that are no numbers count as 0.
    EXPECT_EQ(vex::FieldNumber("abc"), 0);
    EXPECT_EQ(vex::FieldNumber(""), 0);
    // A leading minus sign is accepted, so signed texts keep their sign.
    EXPECT_EQ(vex::FieldNumber("-15"), -15);
}

// A started vexbench whose board has the timing blocks, with the panel on.
struct PanelBench : MainWindowBench {
    // Selects the link in both the config radio group and app.link, sets the scaler type to the
    // model, and picks crystal item 0. It turns the timing panel on, since with Timinginfo
    // unchecked nothing reaches the bus. It then clears the logs so the setup traffic is not
    // counted by Count or Transactions.
    explicit PanelBench(int model = 1, int link = vex::kCommIic) : MainWindowBench(model), timing(board.scaler) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        app.link.SetScalerType(static_cast<uint8_t>(model));
        Page().BoxScalerCrystal->SetItemIndex(0);
        Page().Timinginfo->SetChecked(true);
        ClearLogs();
    }
    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    vex::TimingInformationPanel& Panel() { return *Page().timingPanel; }
    std::string Text(vex::TimingField field) { return Panel().Field(field)->Text(); }
    // Maps a register to its grid cell, with the low nibble as the column and the high nibble as
    // the row, both 1-based. For example, 0x52 gives column 3, row 6.
    std::string Cell(uint8_t reg) { return Page().sgCR->Cells(reg % 16 + 1, reg / 16 + 1); }
    // Counts only exact matches of the whole transaction text in the link log.
    size_t Count(const std::string& transaction) {
        const auto all = Transactions();
        return static_cast<size_t>(std::count(all.begin(), all.end(), transaction));
    }
    // Lists the values written to reg, in the order the scaler received them, taken from the
    // board's full write log.
    std::vector<uint8_t> WritesOf(uint8_t reg) {
        std::vector<uint8_t> values;
        for (const auto& [r, v] : board.scaler.Writes()) {
            if (r == reg) values.push_back(v);
        }
        return values;
    }

    board::ScalerTiming timing;
};

class LargerModels : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each pair is (model, link): model 9 over IIC and USB, model 6 over IIC, and model 8 over DDC/CI.
INSTANTIATE_TEST_SUITE_P(ModelsAndLinks, LargerModels,
                         ::testing::Values(std::pair{9, vex::kCommIic}, std::pair{9, vex::kCommUsb},
                                           std::pair{6, vex::kCommIic}, std::pair{8, vex::kCommDdcci}));

TEST_P(LargerModels, ThePortTheHighPeriodsAndTheClockAreReadAndTheRegistersRestored) {
    const auto [model, link] = GetParam();
    PanelBench f(model, link);
    // Over DDC/CI the expected texts are the second column below and not the values seeded into
    // the board.
    const bool reads = link != vex::kCommDdcci;
    {
        // The board lock is held only while the simulated state is seeded, and is released before
        // the page read starts.
        const auto lock = f.board.Lock();
        const auto port = f.timing.DisplayPort();
        port[0] = 0x04;
        port[1] = 0x1C;  // total 1056
        port[18] = 0x03;
        port[19] = 0x0F;  // active end 783
        f.timing.HorizontalHigh() = {0x12, 0x34};
        f.timing.VerticalHigh() = {0x20, 0x05};
        // 0x58 is given a known value so the test can check that the read sequence writes it back.
        f.board.scaler.Set(0x58, 0x10);
        // Page 1's clock: N 62, M 4, P 1.
        auto& page1 = f.board.scaler.Page(1);
        // The clock registers sit at 0xAF on models up to 7 and at 0xBF on larger ones. The 16
        // bytes from there are zeroed so only the N and M/P bytes below are non-zero.
        const uint8_t first = model <= 7 ? 0xAF : 0xBF;
        std::fill(page1.begin() + first, page1.begin() + first + 16, 0);
        if (model <= 7) {
            page1[0xB7] = 62;
            page1[0xB8] = 0x02;
        } else {
            page1[0xBF] = 62;
            page1[0xC0] = 0x02;
        }
    }
    // A page read of page 0 is what drives the panel's extra reads of the port, the high periods
    // and the clock.
    f.Page().RegReadPage(0);

    EXPECT_EQ(f.Text(vex::kFieldDHTP), reads ? "1056" : "4");
    EXPECT_EQ(f.Text(vex::kFieldDVAE), reads ? "783" : "0");
    EXPECT_EQ(f.Text(vex::kFieldHHighPeriod), reads ? "180" : "0");
    EXPECT_EQ(f.Text(vex::kFieldVHighPeriod), reads ? "261" : "0");
    EXPECT_EQ(f.Text(vex::kFieldDCLK), reads ? "192" : "12");
    // Both the stored value and the last write are checked, so the value must be actively written
    // back to 0x10, not just left alone.
    EXPECT_EQ(f.board.scaler.Get(0x58), 0x10) << "0x58 restored";
    EXPECT_EQ(f.WritesOf(0x58).back(), 0x10);
    EXPECT_EQ(f.board.scaler.SelectedPage(), 0) << "the page register restored";
    // The exact transaction and the final port index are only checked over IIC.
    if (link == vex::kCommIic) {
        EXPECT_EQ(f.Count("S @6A+ 41+ 2B+ Sr @6A+ 01+ Sr @6B+ r04- P"), 1u) << "fetch left open, read at 0x01";
        EXPECT_EQ(f.timing.DisplayPortIndex(), 22);
    }
}

// Seeds a measurement that finishes normally. 0x52 holds 0x1A as the value to restore. The result
// bytes are placed in the board's result block, and the input list starts at item 2. writesMark
// records the write count after this setup, so later tests count only their own writes.
struct MeasureBench : PanelBench {
    explicit MeasureBench(int model = 1) : PanelBench(model) {
        const auto lock = board.Lock();
        board.scaler.Set(0x52, 0x1A);
        auto& m = timing.MeasureResult();
        // Turns a register number into its offset in the result block, which starts at
        // kFirstResult.
        const auto at = [&m](uint8_t reg) -> uint8_t& { return m[reg - board::ScalerTiming::kFirstResult]; };
        at(0x47) = 0x01;
        at(0x49) = 0x05;
        at(0x52) = 0x03;
        at(0x53) = 0x1F;
        // Only the low bits of 0x54 count toward the period, so 0x42 still gives a V period of
        // 525, as 0x02 does in kPeriods.
        at(0x54) = 0x42;
        at(0x55) = 0x0C;
        at(0x56) = 0x21;
        at(0x57) = 0x05;
        at(0x58) = 0x07;
        Page().ComboBox4->SetItemIndex(2);
        writesMark = board.scaler.Writes().size();
    }
    size_t writesMark = 0;
};

TEST(Measure, ANormalMeasurementShowsItsResultAndRestores52) {
    MeasureBench f;
    f.Panel().MeasureClick();
    EXPECT_EQ(f.Text(vex::kFieldMeasureResult), "Normal");
    EXPECT_FALSE(f.Panel().FieldIsRed(vex::kFieldMeasureResult));
    EXPECT_EQ(f.Text(vex::kFieldHPeriod), "800");
    EXPECT_EQ(f.Text(vex::kFieldVPeriod), "525");
    EXPECT_EQ(f.Text(vex::kFieldVFreq), "57.1428571428571");
    EXPECT_EQ(f.Text(vex::kFieldHPolarity), "Positive");
    EXPECT_EQ(f.Text(vex::kFieldHHighPeriod), "261") << "(0x21 & 0x0F) x 256 + 0x05";
    EXPECT_EQ(f.Text(vex::kFieldVHighPeriod), "263") << "2 x 128 + 0x07";
    EXPECT_EQ(f.Text(vex::kFieldHFreq), "30");
    EXPECT_EQ(f.Text(vex::kFieldVgaHPolarity), "N/A");
    // 0x47 = 0x01 in the result gives the "Digital" caption, as in the digital-source decoding
    // case.
    EXPECT_EQ(f.Panel().source->Caption(), "Digital");
    // The list follows the low two bits of 0x49 as read back: 0x05 & 0x03 = 1, so it moves from
    // item 2 to item 1.
    EXPECT_EQ(f.Page().ComboBox4->ItemIndex(), 1);
    EXPECT_EQ(f.board.scaler.Get(0x52), 0x1A) << "the saved value written back";
    EXPECT_EQ(f.Cell(0x52), "1A");
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  O.K.");
    // The sequence on 0x52 is the fixture's 0x1A, then the measurement's own writes, then the
    // saved 0x1A written back last.
    EXPECT_EQ(f.WritesOf(0x52), (std::vector<uint8_t>{0x1A, 0x00, 0x20, 0x43, 0x1A}));
}

TEST(Measure, ABoardThatNeverFinishesTimesOutAfter41Polls) {
    MeasureBench f;
    f.timing.SetMeasurePolls(board::ScalerTiming::kNeverFinishes);
    f.Panel().MeasureClick();
    EXPECT_EQ(f.Text(vex::kFieldMeasureResult), "Error");
    EXPECT_TRUE(f.Panel().FieldIsRed(vex::kFieldMeasureResult));
    EXPECT_EQ(f.Text(vex::kFieldHPeriod), "");
    // One start read plus one read for each poll.
    EXPECT_EQ(f.Count("S @6A+ 41+ 52+ P"), 1u + vex::TimingInformationPanel::kMeasurePolls);
    EXPECT_EQ(f.Page().lbStatus->Caption(), "Measure");
    EXPECT_EQ(f.WritesOf(0x52).back(), 0x20) << "0x52 keeps what the measurement left";
    // A 50 ms wait before polling, then 10 ms per poll over 41 polls, which is 460 ms in all.
    EXPECT_EQ(f.clock.SleptMs(), 50u + 41u * 10u);
}

TEST(Measure, AnErrorFlaggedByTheScalerShowsErrorAndLeaves52) {
    MeasureBench f;
    // The scaler reports a measurement error, so the result is drawn in red and the timing fields
    // are emptied.
    f.timing.InjectErrors(0x10, 0);
    f.Panel().MeasureClick();
    EXPECT_EQ(f.Text(vex::kFieldMeasureResult), "Error");
    EXPECT_TRUE(f.Panel().FieldIsRed(vex::kFieldMeasureResult));
    EXPECT_EQ(f.Text(vex::kFieldHFreq), "");
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  O.K.");
    EXPECT_EQ(f.WritesOf(0x52).back(), 0x53) << "the done status with bit 6, not the saved value";
}

TEST(Measure, SourceAndTheInputListWriteTheirBitsAndShowTheValue) {
    MeasureBench f;
    {
        const auto lock = f.board.Lock();
        f.board.scaler.Set(0x47, 0x10);
        f.board.scaler.Set(0x49, 0x05);
    }
    f.Panel().source->Click();
    // The source click sets bit 0 and keeps the other bits, so 0x10 becomes 0x11.
    EXPECT_EQ(f.board.scaler.Get(0x47), 0x11);
    EXPECT_EQ(f.Text(vex::kFieldHCount), "Input Clock");
    EXPECT_EQ(f.Text(vex::kFieldVCount), "ENA");
    EXPECT_EQ(f.Panel().source->Caption(), "Digital");
    EXPECT_EQ(f.Cell(0x47), "11");

    MainWindowBench::Pick(*f.Page().ComboBox4, 2);  // "VGA"
    // Picking item 2 replaces only the low two bits: (0x05 & ~0x03) | 2 = 0x06.
    EXPECT_EQ(f.board.scaler.Get(0x49), 0x06);
    EXPECT_EQ(f.Cell(0x49), "06");
}

// A link that fails, from the start or once the measurement runs: nothing
// read is shown as a result, 0x52 is not written back, and the status says
// the read failed; the source button and the input list then write and show
// nothing either, and the list shows the input it showed before.
TEST(Measure, AReadThatFailsEndsItWithReadFailedAndNoResult) {
    // Runs once with the debug slave gone before the click, and once with it going silent when the
    // measurement's start value 0x20 reaches 0x52.
    for (const bool fromStart : {true, false}) {
        SCOPED_TRACE(fromStart ? "from the start" : "once measuring");
        MeasureBench f;
        std::optional<testing_support::FaultOnWrite> fault;
        if (fromStart) {
            f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
        } else {
            fault.emplace(f.board, 0x52, 0x20, testing_support::DebugSlaveGoesSilent(f.board));
        }
        f.Panel().MeasureClick();
        EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
        EXPECT_EQ(f.Text(vex::kFieldMeasureResult), "");
        EXPECT_EQ(f.Text(vex::kFieldHPeriod), "");
        const std::vector<uint8_t> expected = fromStart ? std::vector<uint8_t>{0x1A} : std::vector<uint8_t>{0x1A, 0x00, 0x20};
        EXPECT_EQ(f.WritesOf(0x52), expected) << "the fixture's value, the measurement's start, nothing written back";

        // Snapshots the caption and cell, then clears the status, so each later "Read failed" can
        // only come from the next action.
        const std::string caption = f.Panel().source->Caption();
        const std::string cell = f.Cell(0x47);
        f.Page().lbStatus->SetCaption("");
        f.Panel().source->Click();
        EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
        EXPECT_EQ(f.Panel().source->Caption(), caption);
        EXPECT_EQ(f.Cell(0x47), cell);
        f.Page().lbStatus->SetCaption("");
        MainWindowBench::Pick(*f.Page().ComboBox4, 2);
        EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
        EXPECT_EQ(f.Page().ComboBox4->ItemIndex(), 1) << "the list goes back to the input before the choice";
        // On the once-measuring run, only the 0x00 and 0x20 writes to 0x52 come after the mark; on
        // the from-start run there are none.
        EXPECT_EQ(f.board.scaler.Writes().size(), f.writesMark + (fromStart ? 0 : 2));
    }
}

// The input the list shows, chosen again from its drop-down on a link that
// fails: the write fails, and the list still shows that input, the one the
// board took last, not the one shown before that.
TEST(Measure, AnInputChosenAgainOnAFailingLinkStaysShown) {
    MeasureBench f;
    ui::ComboBox& list = *f.Page().ComboBox4;
    // Moves from "VGA" to "VIDEO8", and the board's 0x49 follows before the link is cut.
    ui::SendKey(list, Qt::Key_Up);  // "VIDEO8", from "VGA"
    ASSERT_EQ(list.ItemIndex(), 1);
    ASSERT_EQ(f.board.scaler.Get(0x49) & 0x03, 1);

    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    f.Page().lbStatus->SetCaption("");
    list.showPopup();
    // Picks the same item again from the popup, so the write is tried with no change in what the
    // list shows.
    ui::SendKey(*list.view(), Qt::Key_Return);  // the item the list shows
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(list.Text(), "VIDEO8");
}

// A larger model's own timing reads (the display-timing port after a page
// read, the high periods of a measurement) that the link reports as failed:
// the status says the read failed and the fields show no timing from them.
TEST(Measure, ALargerModelsTimingReadThatFailsShowsNoTiming) {
    // One transfer after the store of reg is not answered.
    const auto missOneAfter = [](MeasureBench& f, uint8_t reg, uint8_t value) {
        // The returned object keeps the hook in place for as long as it lives. When reg receives
        // value, the debug slave misses exactly one later transfer.
        return std::make_unique<testing_support::FaultOnWrite>(
            f.board, reg, value, [&f] { f.board.pcBus.SetAbsentFor(f.board.DebugSlaveAddress(), 1); });
    };
    {
        MeasureBench f(9);
        // A stale text is set first, so the check below shows the failed read empties DHTP rather
        // than leaving it unchanged.
        f.Panel().Field(vex::kFieldDHTP)->SetText("999");
        const auto fault = missOneAfter(f, vex::timing_registers::kDisplayIndex, 0x00);
        EXPECT_FALSE(f.Page().RegReadPage(0));
        EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
        EXPECT_EQ(f.Text(vex::kFieldDHTP), "");
        EXPECT_EQ(f.Text(vex::kFieldDCLK), "");
    }
    MeasureBench f(9);
    const auto fault = missOneAfter(f, vex::timing_registers::kHighSelect, 0x06);
    f.Panel().MeasureClick();
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");
    EXPECT_EQ(f.Text(vex::kFieldHHighPeriod), "");
    EXPECT_EQ(f.Text(vex::kFieldVHighPeriod), "");
}

TEST(Measure, WithTimingInformationUncheckedNothingReachesTheBus) {
    MeasureBench f;
    // A text is set first so the check shows that unchecking clears it.
    f.Panel().Field(vex::kFieldIHCS)->SetText("5");
    f.Page().Timinginfo->SetChecked(false);
    EXPECT_EQ(f.Text(vex::kFieldIHCS), "") << "unchecking empties the fields";
    EXPECT_FALSE(f.Page().ComboBox4->Enabled());
    f.ClearLogs();
    f.Panel().MeasureClick();
    // Calls the click handler directly, which shows the panel's own check blocks the source write
    // and not just the button.
    f.Panel().sourceClick();
    EXPECT_TRUE(f.Transactions().empty());
    // No scaler write follows the fixture's setup, so none of the actions reached the board.
    EXPECT_EQ(f.board.scaler.Writes().size(), f.writesMark);
    EXPECT_EQ(f.Page().lbStatus->Caption(), "");
}

}  // namespace

namespace {

// Both tabs in the size the frame gives them: every control inside its
// sheet, and the timing panel clear of the tab's other controls.
TEST(TimingLayout, ThePanelAndTheTimingControlTabFitTheirSheetsWithoutOverlap) {
    MainWindowBench f;
    vex::TfMainForm& main = f.Main();
    for (const int tab : {vex::TfMainForm::kTabControlRegister, vex::TfMainForm::kTabTimingControl}) {
        f.PickTab(tab);
        QWidget& sheet = *main.sgTC->Page(tab);
        SCOPED_TRACE(tab);
        // Only direct children of each sheet are checked, and hidden ones are skipped since their
        // geometry does not show.
        for (QWidget* child : sheet.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden()) continue;
            EXPECT_TRUE(sheet.rect().contains(child->geometry()))
                << child->metaObject()->className() << " at " << child->x() << "," << child->y() << " "
                << child->width() << "x" << child->height() << " on a sheet of " << sheet.width() << "x"
                << sheet.height();
        }
    }
    // GroupBox7 is compared with every visible sibling on the same parent; an edge shared only by
    // touching does not count as an intersection.
    const QWidget& panel = *main.controlRegister->timingPanel->GroupBox7;
    for (QWidget* sibling : panel.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling == &panel || sibling->isHidden()) continue;
        EXPECT_FALSE(panel.geometry().intersects(sibling->geometry())) << sibling->metaObject()->className();
    }
}

}  // namespace
