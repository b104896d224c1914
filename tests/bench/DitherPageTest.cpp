// The Dither Tool tab on the simulated board: parse and format of the
// firmware text, Random with a scripted generator, and the chip writes by
// scaler model.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/MainWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tools/DitherPage.h"

namespace {

using namespace testing_support;
using vex::DitherPage;
using Writes = std::vector<std::pair<uint8_t, uint8_t>>;
using testing_support::LinkFailure;
using testing_support::MidRunFault;

struct DitherBench : MainWindowBench {
    // The bench opens on the Dither tab with empty logs, and it notes how many scaler writes
    // already exist so that NewWrites returns only the writes the test itself causes; the model
    // defaults to 1.
    explicit DitherBench(int model = 1) : MainWindowBench(model) {
        PickTab(vex::TfMainForm::kTabDither);
        ClearLogs();
        writesBefore = board.scaler.Writes().size();
    }

    DitherPage& Page() { return *Main().dither; }

    // Reads count fields in a row, starting at first, through std::stoi, so each one must already
    // hold a number. For example, Fields(ed_Dither_Sequence, 64, 4) reads fields 64 to 67.
    std::vector<int> Fields(const auto& fields, int first, int count) {
        std::vector<int> values;
        for (int i = first; i < first + count; ++i) values.push_back(std::stoi(fields[i]->Text()));
        return values;
    }

    // Copies the tail of the scaler's write log from writesBefore onward; the log must be at least
    // that long, which the constructor and Preset ensure by reading its size.
    Writes NewWrites() {
        const auto& all = board.scaler.Writes();
        return Writes(all.begin() + static_cast<std::ptrdiff_t>(writesBefore), all.end());
    }

    // A register's value before the action; the log starts after it.
    void Preset(uint8_t reg, uint8_t value) {
        board.scaler.Set(reg, value);
        // The size is read again after Set, so anything Set leaves in the log stays out of
        // NewWrites.
        writesBefore = board.scaler.Writes().size();
    }

    // The position in the scaler's write log where this test's writes begin.
    size_t writesBefore = 0;
};

TEST(DitherPage, ParseThenFormatGivesTheFirmwareTextInUpperCase) {
    DitherBench f;
    DitherPage& page = f.Page();
    // Parsing the page's starting text fills the fields. The first byte 0x07 shows up as entries 0
    // and 7, so each byte holds two four-bit table entries.
    page.Check_Dither_Table->Click();
    EXPECT_EQ(f.Fields(page.ed_Dither_Table, 0, 16),
              (std::vector<int>{0, 7, 15, 8, 6, 9, 1, 14, 10, 13, 5, 2, 12, 3, 11, 4}));
    // The sequence has 32 fields per colour, so field 64 is the first of colour B, which comes
    // from the first byte of the third text line.
    EXPECT_EQ(f.Fields(page.ed_Dither_Sequence, 0, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(f.Fields(page.ed_Dither_Sequence, 64, 4), (std::vector<int>{2, 3, 1, 2}));  // B's 0x9e

    // Formatting writes three lines of eight bytes each: 48 table entries at four bits give 24
    // bytes, and 96 sequence entries at two bits also give 24 bytes.
    page.Get_Dither_Table->Click();
    const std::vector<std::string> lines = page.tM_Dither_Table_Output->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "0x07,0xF8,0x69,0x1E,0xAD,0x52,0xC3,0xB4,");
    EXPECT_EQ(page.tM_Dither_Sequence_Table_Output->Lines().at(2), "0x9E,0xB4,0xC6,0x38,0xD4,0xDB,0x12,0x1B,");

    // Pasted back as input, the output parses to the same fields.
    page.ed_Dither_Table[5]->SetText("3");
    page.tM_Dither_Table->SetText(page.tM_Dither_Table_Output->Text());
    page.Check_Dither_Table->Click();
    EXPECT_EQ(page.ed_Dither_Table[5]->Text(), "9");
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

TEST(DitherPage, ParseOfShortDamagedAndLongText) {
    DitherBench f;
    DitherPage& page = f.Page();
    std::string longText;
    // That makes 24 tokens of 0x12, which fill the whole 24-byte table; the two 0xff tokens after
    // them are past the end.
    for (int i = 0; i < 24; ++i) longText += "0x12,";
    page.tM_Dither_Table->SetText(longText + "0xff,0xff");
    page.tM_Dither_Sequence_Table->SetText("0xG5,0x");
    page.Check_Dither_Table->Click();
    EXPECT_EQ(f.Fields(page.ed_Dither_Table, 44, 4), (std::vector<int>{1, 2, 1, 2}));  // the 25th token changes nothing
    // The values 1,1,0,0 are what 0x05 gives, so the non-hex G counts as 0; the bare "0x" and the
    // tokens that are missing leave zeros, through field 95.
    EXPECT_EQ(f.Fields(page.ed_Dither_Sequence, 0, 8), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.Fields(page.ed_Dither_Sequence, 95, 1), (std::vector<int>{0}));
}

TEST(DitherPage, BadFieldsStopFormatAndWriteBeforeAnythingIsShownOrSent) {
    struct Case {
        const char* field;
        bool table;
        int index;
        const char* text;
        std::string message;
    };
    // The field names count colour, row and column. For example, table index 20 is 1*16 + 1*4 + 0,
    // which gives ed_Dither_Table_1_1_0, and index 47 is 2*16 + 3*4 + 3.
    const Case cases[] = {
        {"table 16", true, 20, "16", "ed_Dither_Table_1_1_0: 16 is not in the range 0 to 15"},
        {"table -1", true, 47, "-1", "ed_Dither_Table_2_3_3: -1 is not in the range 0 to 15"},
        {"sequence 4", false, 33, "4", "ed_Dither_Sequence_1_1: 4 is not in the range 0 to 3"},
        {"not a number", false, 0, "abc", "'abc' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // Each case gets a new bench, so dialogs, transactions and writes from one case cannot
        // carry into the next.
        DitherBench f;
        DitherPage& page = f.Page();
        (c.table ? page.ed_Dither_Table.at(c.index) : page.ed_Dither_Sequence.at(c.index))->SetText(c.text);
        page.Get_Dither_Table->Click();
        page.Btn_ToIC->Click();
        // Both Get and Write To IC check the fields, and each reports the same message once, so
        // each case expects two dialogs.
        EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{c.message, c.message})) << c.field;
        EXPECT_TRUE(page.tM_Dither_Table_Output->Text().empty()) << c.field;
        EXPECT_TRUE(f.Transactions().empty()) << c.field;
        EXPECT_TRUE(f.NewWrites().empty()) << c.field;
        EXPECT_TRUE(page.Btn_ToIC->Enabled()) << c.field;
        EXPECT_FALSE(page.ProgBar_Dither->Visible()) << c.field;
    }
}

TEST(DitherPage, RandomFillsPermutationsByModeAndColour) {
    DitherBench f;
    DitherPage& page = f.Page();
    std::vector<uint32_t> seeds;
    // The seconds hook and the generator hook make the seed fixed and recorded, so the Random test
    // can check which seed was used.
    page.secondsNow = [] { return 1700000123u; };
    page.makeGenerator = [&](uint32_t seed) {
        seeds.push_back(seed);
        return vex::SeededDitherGenerator(seed);
    };
    page.CheckBoxG->SetChecked(false);
    page.ed_Dither_Table[16]->SetText("9");  // G's fields show the array, not the typed text

    page.RadioGroupBits->SetItemIndex(1);  // "8 bits" runs Random at once
    // Choosing 8 bits made exactly one generator, and it was seeded with the seconds value.
    ASSERT_EQ(seeds, (std::vector<uint32_t>{1700000123u}));
    // Colours 0 and 2 are checked while G is left unchecked. In 8-bit mode each four-entry table
    // row and each four-entry sequence group is a permutation of 0 to 3.
    for (int c : {0, 2}) {
        for (int r = 0; r < 4; ++r) {
            const std::vector<int> row = f.Fields(page.ed_Dither_Table, c * 16 + r * 4, 4);
            EXPECT_EQ(std::set<int>(row.begin(), row.end()), (std::set<int>{0, 1, 2, 3})) << c << "," << r;
        }
        for (int g = 0; g < 8; ++g) {
            const std::vector<int> group = f.Fields(page.ed_Dither_Sequence, c * 32 + g * 4, 4);
            EXPECT_EQ(std::set<int>(group.begin(), group.end()), (std::set<int>{0, 1, 2, 3})) << c << "," << g;
        }
    }
    // G's sixteen table fields and 32 sequence fields read all zeros, even though field 16 was
    // typed as 9.
    EXPECT_EQ(f.Fields(page.ed_Dither_Table, 16, 16), std::vector<int>(16, 0));
    EXPECT_EQ(f.Fields(page.ed_Dither_Sequence, 32, 32), std::vector<int>(32, 0));

    page.RadioGroupBits->SetItemIndex(0);  // "6 bits"
    for (int r = 0; r < 4; ++r) {
        const std::vector<int> row = f.Fields(page.ed_Dither_Table, r * 4, 4);
        std::set<int> highs;
        // In 6-bit mode the entries span 0 to 15, and dividing by 4 places one entry of each row
        // in each quarter, for example 2, 7, 9 and 13.
        for (int e : row) highs.insert(e / 4);
        EXPECT_EQ(highs, (std::set<int>{0, 1, 2, 3})) << r;
    }

    // Only the sequence: the dither table stays as it was.
    const std::vector<int> before = f.Fields(page.ed_Dither_Table, 0, 48);
    page.CheckBoxTable->SetChecked(false);
    page.BtnRandom->Click();
    EXPECT_EQ(f.Fields(page.ed_Dither_Table, 0, 48), before);
    // Random only fills fields and sends nothing to the board.
    EXPECT_TRUE(f.Transactions().empty());
}

// Gives one write per byte to the same register, in byte order, which is how a burst to a port
// register is logged.
Writes Burst(uint8_t reg, const std::vector<uint8_t>& bytes) {
    Writes writes;
    for (uint8_t byte : bytes) writes.emplace_back(reg, byte);
    return writes;
}

Writes Joined(std::initializer_list<Writes> parts) {
    Writes all;
    for (const Writes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The expected bytes come from the library's own text parser, so the write tests check the
// register order rather than the byte encoding.
std::vector<uint8_t> FirmwareBytes(const char* const lines[3]) {
    const vex::DitherBytes bytes = vex::DitherTextBytes(std::string(lines[0]) + lines[1] + lines[2]);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// These are the page's starting texts: the formatted output matches them in upper case, and
// clicking Check again after Random brings back these bytes.
constexpr const char* kTableLines[] = {"0x07,0xf8,0x69,0x1e,0xad,0x52,0xc3,0xb4,",
                                       "0xad,0x52,0xc3,0xb4,0x07,0xf8,0x69,0x1e,",
                                       "0xad,0x52,0x69,0x1e,0xc3,0xb4,0x07,0xf8,"};
constexpr const char* kSequenceLines[] = {" 0xe4,0xa2,0x05,0x37,0xf6,0x31,0x69,0xcb,",
                                          " 0x1f,0xd2,0xb0,0xe6,0x45,0x1b,0x87,0xc6,",
                                          " 0x9e,0xb4,0xc6,0x38,0xd4,0xdb,0x12,0x1b,"};

TEST(DitherPage, TableOnlyOnAnEarlyModelWritesTwentyFourBytesToItsPortThenTheControl) {
    DitherBench f(1);
    DitherPage& page = f.Page();
    // Register 0x6B holds 0xFF before the click, so the first logged write shows what Write To IC
    // makes of the old control value.
    f.Preset(0x6B, 0xFF);
    page.Check_Dither_Table->Click();
    page.CheckBoxSeq->SetChecked(false);
    page.Btn_ToIC->Click();
    // On model 1 the table goes to port 0x6A and the control register 0x6B is written before and
    // after the burst.
    EXPECT_EQ(f.NewWrites(), Joined({{{0x6B, 0x7F}}, Burst(0x6A, FirmwareBytes(kTableLines)), {{0x6B, 0x38}}}));
    EXPECT_EQ(page.tM_Dither_Table_Output->Lines().at(0), "0x07,0xF8,0x69,0x1E,0xAD,0x52,0xC3,0xB4,");
    EXPECT_TRUE(page.Btn_ToIC->Enabled());
    EXPECT_FALSE(page.ProgBar_Dither->Visible());
    // The progress bar counts bytes, so 24 for the table alone and 48 when both tables are sent.
    EXPECT_EQ(page.ProgBar_Dither->Max(), 24);
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

TEST(DitherPage, BothTablesOnEarlyAndLateModels) {
    {
        DitherBench f(1);
        f.Preset(0x6B, 0x00);
        f.Page().Check_Dither_Table->Click();
        f.Page().RadioGroupBits->SetItemIndex(1);  // runs Random; the write reads the fields
        // Random here uses the real clock and the page's own generator, so the expected bytes are
        // built from whatever the fields show after it.
        const vex::DitherBytes table = vex::DitherTableBytes([&] {
            vex::DitherTable entries{};
            for (int i = 0; i < 48; ++i) entries[i] = static_cast<uint8_t>(std::stoi(f.Page().ed_Dither_Table[i]->Text()));
            return entries;
        }());
        const vex::DitherBytes sequence = vex::DitherSequenceBytes([&] {
            vex::DitherSequence entries{};
            for (int i = 0; i < 96; ++i) entries[i] = static_cast<uint8_t>(std::stoi(f.Page().ed_Dither_Sequence[i]->Text()));
            return entries;
        }());
        f.Page().Btn_ToIC->Click();
        // The select register reads back what the sequence select left.
        EXPECT_EQ(f.NewWrites(), Joined({{{0x6B, 0x80}},
                                         Burst(0x69, {sequence.begin(), sequence.end()}),
                                         {{0x6B, 0x40}},
                                         Burst(0x6A, {table.begin(), table.end()}),
                                         {{0x6B, 0x28}}}));
        EXPECT_EQ(f.Page().ProgBar_Dither->Max(), 48);
    }
    {
        DitherBench f(8);
        f.Preset(0x6A, 0xC5);
        f.Page().Check_Dither_Table->Click();
        f.Page().RadioGroupBits->SetItemIndex(1);
        // The text area still holds the starting text, so Check replaces the random fields with
        // those entries before the write.
        f.Page().Check_Dither_Table->Click();  // back to the starting text's entries
        f.Page().Btn_ToIC->Click();
        // Model 8 uses 0x6A as the select register and sends both tables through the single port
        // 0x69.
        EXPECT_EQ(f.NewWrites(), Joined({{{0x6A, 0x45}},
                                         Burst(0x69, FirmwareBytes(kSequenceLines)),
                                         {{0x6A, 0x85}},
                                         Burst(0x69, FirmwareBytes(kTableLines)),
                                         {{0x6A, 0x38}}}));
    }
}

// A transfer the link reports as failed stops the write there: nothing is
// written after it, the control byte stays as it was, and the failure is
// told.
TEST(DitherPage, AFailedTransferStopsTheWriteAndIsTold) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        std::string message;
        // The most writes that may reach the scaler before the stop: six for the mid-run fault,
        // and none when the link is cut.
        size_t writesAtMost;
    };
    // A board that does not answer names no model, so no table layout.
    const std::string silent = "Write To IC stopped: the board does not answer.";
    const Case cases[] = {
        {"debug slave gone in the sequence", vex::kCommIic, LinkFailure::At(MidRunFault::DebugSlaveGone, 0x69, 5),
         "Write To IC stopped: writing register 0x69 failed.", 6},
        {"board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort), silent, 0},
        {"bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb), silent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DitherBench f(1);
        // Selects the link that the case's failure acts on, I2C through the printer port or USB.
        vex::SetCommType(f.app.link, c.link);
        f.Preset(0x6B, 0x00);
        const auto fault = c.failure.Start(f.board);
        f.Page().Btn_ToIC->Click();
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), c.message);
        EXPECT_LE(f.NewWrites().size(), c.writesAtMost);
        // 0x28 and 0x38 are the closing control values seen in the tests above, so neither may
        // show up after a failed transfer.
        for (const auto& [reg, value] : f.NewWrites()) EXPECT_FALSE(reg == 0x6B && (value == 0x28 || value == 0x38));
        EXPECT_TRUE(f.Page().Btn_ToIC->Enabled());
        EXPECT_FALSE(f.Page().ProgBar_Dither->Visible());
    }
}

}  // namespace
