// The Gamma tab on the simulated board: values to firmware text and back with
// its length faults, Save and Load with their faults, Write To IC and the
// gamma switch.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/MainWindow.h"
#include "context/SettingNames.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/TempFolder.h"
#include "tools/GammaPage.h"
#include "ui/Dialogs.h"

namespace {

using namespace testing_support;
using vex::GammaPage;
using testing_support::LinkFailure;
using testing_support::MidRunFault;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// Fixture on the Gamma tab: the tab is picked, the logs are cleared and the scaler's write count
// is noted, so NewWrites holds only what the test itself caused.
struct GammaBench : MainWindowBench {
    GammaBench() {
        PickTab(vex::TfMainForm::kTabGamma);
        ClearLogs();
        writesBefore = board.scaler.Writes().size();
    }

    GammaPage& Page() { return *Main().gamma; }

    // Channel c and level k sit at column c + 1 and row k + 1 of the grid; the getter below uses
    // the same offsets.
    void Cell(int channel, int level, const std::string& text) { Page().GT_Grid->SetCells(channel + 1, level + 1, text); }
    std::string Cell(int channel, int level) { return Page().GT_Grid->Cells(channel + 1, level + 1); }

    // A full curve in every channel: level k of channel c is 4k + c.
    void FillGrid() {
        // The highest value is 4 × 255 + 2 = 1022 and each channel climbs by 4, so the filled grid
        // packs in both formats.
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 256; ++k) Cell(c, k, std::to_string(4 * k + c));
        }
    }

    std::vector<std::string> Column(int channel) {
        std::vector<std::string> cells;
        for (int k = 0; k < 256; ++k) cells.push_back(Cell(channel, k));
        return cells;
    }

    // Copies, in order, the register–value pairs the scaler logged from writesBefore on.
    RegisterWrites NewWrites() {
        const auto& all = board.scaler.Writes();
        return RegisterWrites(all.begin() + static_cast<std::ptrdiff_t>(writesBefore), all.end());
    }

    const ui::DialogCall& LastDialog() { return dialogs.Calls().back(); }

    // A register's value before the action; the log starts after it.
    void Preset(uint8_t reg, uint8_t value) {
        board.scaler.Set(reg, value);
        writesBefore = board.scaler.Writes().size();
    }

    // Index into the scaler's write log where the test's own writes begin; set by the constructor
    // and by Preset.
    size_t writesBefore = 0;
    // Scratch folder for the files that Save writes and Load reads.
    TempFolder files;
};

TEST(GammaPage, ValuesToFirmwareTextAndBack) {
    GammaBench f;
    GammaPage& page = f.Page();
    page.GTTypeCombox->SetItemIndex(vex::kGammaNew);
    f.Cell(0, 0, "5");
    f.Cell(0, 1, "6");
    // GT→FW converts the grid into firmware text in the memo, here 129 lines.
    page.BtnGT2FW->Click();
    const std::vector<std::string> lines = page.MemoFW->Lines();
    ASSERT_EQ(lines.size(), 129u);
    EXPECT_EQ(lines[0], "0x00, 0x50, 0x06, //R 0, 1");

    // Emptying the two cells makes the reverse conversion visible.
    f.Cell(0, 0, "");
    f.Cell(0, 1, "");
    page.BtnFW2GT->Click();
    EXPECT_EQ(f.Cell(0, 0), "5");
    EXPECT_EQ(f.Cell(0, 1), "6");
    EXPECT_EQ(f.Cell(1, 0), "0");  // the grid shows every value

    // All three in the Old format, a step of 40 included.
    f.FillGrid();
    // 100 → 140 is a step of 40 inside the pair (10, 11), within Old's 0..63 limit.
    f.Cell(2, 10, "100");
    f.Cell(2, 11, "140");
    page.GTTypeCombox->SetItemIndex(vex::kGammaOld);
    page.RGBRadioGroup->SetItemIndex(GammaPage::kAll);
    // With all channels chosen the memo gets three channels of 129 lines each.
    page.BtnGT2FW->Click();
    EXPECT_EQ(page.MemoFW->Lines().size(), 3u * 129u);
    const std::vector<std::string> blue = f.Column(2);
    // Clear empties the grid, so only the memo can bring column 2 back.
    page.Btn_GTClear->Click();
    EXPECT_EQ(f.Cell(2, 11), "");
    page.BtnFW2GT->Click();
    EXPECT_EQ(f.Column(2), blue);
    EXPECT_EQ(f.Cell(2, 11), "140");
    // No error or warning box appeared along the way.
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

TEST(GammaPage, ValuesThatDoNotPackStopWithTheTableError) {
    struct Case {
        int type;
        int level;
        const char* text;
    };
    // Each case breaks one packing rule in channel 0 of the filled grid: 1024 is past New's range;
    // Old at level 1 turns the step 0 → 4 into 0 → 64; Old at level 0 turns 0 → 4 into 10 → 4, a
    // falling step.
    const Case cases[] = {{vex::kGammaNew, 7, "1024"}, {vex::kGammaOld, 1, "64"}, {vex::kGammaOld, 0, "10"}};
    for (const Case& c : cases) {
        GammaBench f;
        GammaPage& page = f.Page();
        page.GTTypeCombox->SetItemIndex(c.type);
        f.FillGrid();
        // A first, good conversion gives the memo text and bytes that the failed one must leave as
        // they were.
        page.BtnGT2FW->Click();
        const std::string memo = page.MemoFW->Text();
        const vex::GammaBytes bytes = page.Bytes();
        f.Cell(0, c.level, c.text);
        page.BtnGT2FW->Click();
        // Exactly one box: the refusal stops the conversion before anything else is shown.
        ASSERT_EQ(f.dialogs.Calls().size(), 1u) << c.text;
        EXPECT_EQ(f.LastDialog().text, "Error Gamma Table");
        EXPECT_EQ(f.LastDialog().caption, "Error Message");
        EXPECT_EQ(page.MemoFW->Text(), memo);
        EXPECT_EQ(page.Bytes(), bytes);
    }
}

TEST(GammaPage, FirmwareTextLengthFaults) {
    GammaBench f;
    GammaPage& page = f.Page();
    page.GTTypeCombox->SetItemIndex(vex::kGammaNew);
    f.FillGrid();
    page.BtnGT2FW->Click();
    // red is the memo text of this conversion; two copies of it make the too-long text below.
    const std::string red = page.MemoFW->Text();
    const std::vector<std::string> grid = f.Column(0);

    // Too short: the byte tables are cleared, the grid stays.
    page.MemoFW->SetText("0x01, 0x02,");
    page.BtnFW2GT->Click();
    EXPECT_EQ(f.LastDialog().text, "too short code");
    EXPECT_EQ(f.LastDialog().caption, "Error Message");
    EXPECT_EQ(page.Bytes(), vex::GammaBytes{});
    EXPECT_EQ(f.Column(0), grid);

    // Too long, Cancel: the tables are cleared, the grid stays.
    f.Cell(0, 3, "1");
    page.MemoFW->SetText(red + "\n" + red);
    // The next message box is answered with Cancel.
    f.dialogs.AnswerMessageBox(ui::IDCANCEL);
    page.BtnFW2GT->Click();
    EXPECT_EQ(f.LastDialog().text, "too long code, still convert?");
    EXPECT_EQ(f.LastDialog().caption, "Warning Message");
    EXPECT_EQ(f.LastDialog().flags & ui::MB_TYPEMASK, ui::MB_OKCANCEL);
    EXPECT_EQ(page.Bytes(), vex::GammaBytes{});
    EXPECT_EQ(f.Cell(0, 3), "1");

    // Too long, OK: converted.
    f.dialogs.AnswerMessageBox(ui::IDOK);
    page.BtnFW2GT->Click();
    EXPECT_EQ(f.Column(0), grid);
    // Three boxes in all: the too-short error and the two too-long warnings; OK raises no further
    // box.
    EXPECT_EQ(f.dialogs.Calls().size(), 3u);
}

// A token of the firmware code that is no hex byte ("0x1O" meant 0x10,
// "0x100") converts nothing: the box names its line and text, the byte
// tables and the grid stay, and Write To IC sends the bytes they held.
TEST(GammaPage, FirmwareCodeTokenThatIsNoByteConvertsNothing) {
    GammaBench f;
    GammaPage& page = f.Page();
    page.GTTypeCombox->SetItemIndex(vex::kGammaNew);
    f.FillGrid();
    page.BtnGT2FW->Click();
    const vex::GammaBytes bytes = page.Bytes();
    const std::vector<std::string> grid = f.Column(0);
    std::vector<std::string> lines = page.MemoFW->Lines();
    for (const char* token : {"0x1O", "0x100"}) {
        SCOPED_TRACE(token);
        std::vector<std::string> typed = lines;
        typed[4].replace(0, 4, token);
        page.MemoFW->SetLines(typed);
        f.dialogs.ClearCalls();
        page.BtnFW2GT->Click();
        ASSERT_EQ(f.dialogs.Calls().size(), 1u);
        EXPECT_EQ(f.LastDialog().text, std::string("Firmware code to gamma table not done: line 5 holds \"") + token +
                                           "\", not a hex byte.");
        EXPECT_EQ(f.LastDialog().caption, "Error Message");
        EXPECT_EQ(page.Bytes(), bytes);
        EXPECT_EQ(f.Column(0), grid);
    }
    f.Preset(0x67, 0x05);
    page.Btn_WriteIC->Click();
    // One channel's 387 data bytes plus two more writes, one before the data and one after.
    ASSERT_EQ(f.NewWrites().size(), 387u + 2u);
    EXPECT_EQ(f.NewWrites()[1 + 3 * 4], std::make_pair(uint8_t{0x66}, bytes[0][12]));
}

TEST(GammaPage, SaveAndLoadRoundTripByteForByte) {
    GammaBench f;
    GammaPage& page = f.Page();
    f.FillGrid();
    // 1023 replaces 1021 so that the largest allowed value also goes through the file.
    f.Cell(1, 255, "1023");
    // The name has no extension; the file is written as curve.txt.
    f.dialogs.AnswerSaveFile((f.files / "curve").string());
    page.Btn_GTSave->Click();
    EXPECT_EQ(f.LastDialog().file.filter, "Text files (*.txt)");
    EXPECT_TRUE(page.Btn_GTSave->Enabled());
    const std::string saved = Contents(f.files / "curve.txt");
    ASSERT_EQ(saved.size(), 256u * 16u);
    // Level 0 of the filled grid is 0, 1, 2, each right-aligned in four characters.
    EXPECT_EQ(saved.substr(0, 16), "   0,   1,   2\r\n");

    const std::vector<std::string> columns[] = {f.Column(0), f.Column(1), f.Column(2)};
    // Clear empties the grid, so the Load alone has to restore all three columns.
    page.Btn_GTClear->Click();
    f.dialogs.AnswerOpenFile((f.files / "curve.txt").string());
    page.Btn_GTLoad->Click();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f.Column(c), columns[c]);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{});

    // Saved again under a name with ".txt" in it: the same bytes.
    f.dialogs.AnswerSaveFile((f.files / "again.txt.bak").string());
    page.Btn_GTSave->Click();
    EXPECT_EQ(Contents(f.files / "again.txt.bak"), saved);

    // Cancelling the Load dialog changes nothing.
    f.dialogs.AnswerOpenFile(std::nullopt);
    page.Btn_GTLoad->Click();
    EXPECT_EQ(f.Column(0), columns[0]);
}

TEST(GammaPage, LoadFaults) {
    std::string good;
    // Each line of good is 7 characters, so substr(7) drops the first line and 7 × 255 keeps all
    // but the last.
    for (int k = 0; k < 256; ++k) good += "1,2,3\r\n";
    struct Case {
        std::string text;
        const char* message;
        bool kept;
    };
    // kept marks the one case whose table is taken: text after a full table is reported, yet the
    // values load.
    const Case cases[] = {
        {"1,2,1024\r\n" + good.substr(7), "Error Gamma Table", false},
        {"1,,3\r\n" + good.substr(7), "Error Gamma Table", false},
        {"1,2,3,4\r\n" + good.substr(7), "Error Gamma Table", false},
        {good.substr(0, 7 * 255), "The file is too short", false},
        {good + "more text", "The file is longer than gamma table", true},
    };
    for (const Case& c : cases) {
        GammaBench f;
        GammaPage& page = f.Page();
        // Sentinels: a refused file leaves 9 and 700, a loaded one puts in 1 and 3 from good's
        // first and last lines.
        f.Cell(0, 0, "9");
        f.Cell(2, 255, "700");
        // The page's value table before the Load, compared below when the file is refused.
        const auto values = page.Values();
        WriteBytes(f.files / "table.txt", c.text);
        f.dialogs.AnswerOpenFile((f.files / "table.txt").string());
        page.Btn_GTLoad->Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.LastDialog().caption, "Error Message");
        // A refused file changes nothing: neither the grid nor the table.
        EXPECT_EQ(f.Cell(0, 0), c.kept ? "1" : "9") << c.message;
        EXPECT_EQ(f.Cell(2, 255), c.kept ? "3" : "700") << c.message;
        if (c.kept) {
            EXPECT_EQ(page.Values()[0][0], 1);
        } else {
            EXPECT_EQ(page.Values(), values) << c.message;
        }
    }
}

TEST(GammaPage, SaveFailureIsReported) {
    GammaBench f;
    // The test never creates this folder, so the file cannot be written there.
    f.dialogs.AnswerSaveFile((f.files / "no folder" / "curve.txt").string());
    f.Page().Btn_GTSave->Click();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    // The message names the file that could not be written.
    EXPECT_NE(f.dialogs.Messages()[0].find("curve.txt"), std::string::npos);
    EXPECT_TRUE(f.Page().Btn_GTSave->Enabled());
}

TEST(GammaPage, WriteToIcCountsByTypeAndChannel) {
    struct Case {
        int type;
        int channel;
        size_t dataWrites;
        std::vector<uint8_t> selects;
    };
    // Old with all channels sends 384 data bytes per channel and one 0x67 select per channel; New
    // sends 387 for the one chosen channel; a type that is neither sends no data but still the
    // select. Every run ends by writing 0x40 to 0x67.
    const Case cases[] = {
        {vex::kGammaOld, GammaPage::kAll, 3 * 384, {0x81, 0x91, 0xA1, 0x40}},
        {vex::kGammaNew, 1, 387, {0x91, 0x40}},
        {-1, 2, 0, {0xA1, 0x40}},
    };
    for (const Case& c : cases) {
        GammaBench f;
        GammaPage& page = f.Page();
        f.FillGrid();
        page.GTTypeCombox->SetItemIndex(c.type);
        page.RGBRadioGroup->SetItemIndex(c.channel);
        // The table is converted first; the data sent is compared with the page's firmware bytes
        // below.
        page.BtnGT2FW->Click();
        page.Btn_WriteIC->Click();
        size_t data = 0;
        std::vector<uint8_t> selects;
        std::vector<uint8_t> firstBytes;
        // Writes to 0x66 are the data and writes to 0x67 the selects; the first three data bytes
        // are kept.
        for (const auto& [reg, value] : f.NewWrites()) {
            if (reg == 0x66 && ++data <= 3) firstBytes.push_back(value);
            if (reg == 0x67) selects.push_back(value);
        }
        EXPECT_EQ(data, c.dataWrites) << c.type;
        EXPECT_EQ(selects, c.selects) << c.type;
        EXPECT_EQ(f.NewWrites().back(), (std::pair<uint8_t, uint8_t>{0x67, 0x40}));
        if (c.dataWrites > 0) {
            // With all channels the data starts with channel 0.
            const size_t first = c.channel == GammaPage::kAll ? 0 : static_cast<size_t>(c.channel);
            EXPECT_EQ(firstBytes, (std::vector<uint8_t>(page.Bytes()[first].begin(), page.Bytes()[first].begin() + 3)));
        }
        // After the write the button is enabled again and the progress bar is hidden.
        EXPECT_TRUE(page.Btn_WriteIC->Enabled());
        EXPECT_FALSE(page.ProBar_WriteGT->Visible());
    }
}

// Write To IC sends only firmware bytes a conversion filled. On a fresh
// page, for a channel never converted, after the memo's "Clear" and after a
// text refused, nothing goes to the chip and the box names the channels
// without a value; a text without any code changes nothing.
TEST(GammaPage, WriteToIcSendsNoTableAConversionDidNotFill) {
    GammaBench f;
    GammaPage& page = f.Page();
    page.GTTypeCombox->SetItemIndex(vex::kGammaNew);
    // Chooses the channel, clears the boxes, restarts the write log with 0x67 = 0x05, clicks Write
    // To IC and returns the box's text, or "" when no box appeared.
    const auto writeAndTell = [&](int channel) {
        page.RGBRadioGroup->SetItemIndex(channel);
        f.dialogs.ClearCalls();
        f.Preset(0x67, 0x05);
        page.Btn_WriteIC->Click();
        return f.dialogs.Calls().empty() ? std::string() : f.LastDialog().text;
    };
    // Builds the refusal text from the channel names, with "holds" for one channel and "hold" for
    // more.
    const auto refused = [](const std::string& channels, bool one) {
        return "Write To IC not sent: the firmware code of " + channels + (one ? " holds" : " hold") +
               " no value; convert the gamma table or the firmware code first.";
    };
    // A fresh page has converted nothing, so every channel is named.
    EXPECT_EQ(writeAndTell(GammaPage::kAll), refused("R, G, B", false));
    EXPECT_TRUE(f.NewWrites().empty());

    f.FillGrid();
    // Only G is converted, so R and B still hold no value.
    page.RGBRadioGroup->SetItemIndex(1);
    page.BtnGT2FW->Click();
    EXPECT_EQ(writeAndTell(GammaPage::kAll), refused("R, B", false));
    EXPECT_TRUE(f.NewWrites().empty());
    EXPECT_EQ(writeAndTell(1), "");
    EXPECT_EQ(f.NewWrites().size(), 387u + 2u) << "G's bytes, its select and the enable";

    // A text without any hex token gives NoCode, which leaves the byte tables as they were.
    page.MemoFW->SetText("no code here");
    page.RGBRadioGroup->SetItemIndex(1);
    page.BtnFW2GT->Click();
    EXPECT_EQ(writeAndTell(1), "") << "a text without code leaves G's bytes";

    // The memo's Clear empties G's bytes as well as the text.
    page.Btn_MemoClear->Click();
    EXPECT_EQ(writeAndTell(1), refused("G", true));
    EXPECT_TRUE(f.NewWrites().empty());

    // R is converted, then a too-short text is read with R chosen.
    page.RGBRadioGroup->SetItemIndex(0);
    page.BtnGT2FW->Click();
    page.MemoFW->SetText("0x01, 0x02,");
    page.BtnFW2GT->Click();  // too short: every table emptied
    EXPECT_EQ(writeAndTell(0), refused("R", true));
    EXPECT_TRUE(f.NewWrites().empty());
}

TEST(GammaPage, EnableAndDisableWriteOnlyWhenTheBitDiffers) {
    struct Case {
        bool enable;
        uint8_t before;
        RegisterWrites writes;
    };
    // Enable sets 0x40 in register 0x67 and disable clears it, each writing only when the bit has
    // to change: 0x05 becomes 0x45 on enable and 0xC5 becomes 0x85 on disable, while 0xC5 for
    // enable or 0x05 for disable causes no write.
    const Case cases[] = {
        {true, 0x05, {{0x67, 0x45}}},
        {true, 0xC5, {}},
        {false, 0xC5, {{0x67, 0x85}}},
        {false, 0x05, {}},
    };
    for (const Case& c : cases) {
        GammaBench f;
        f.Preset(0x67, c.before);
        (c.enable ? f.Page().Btn_Enable : f.Page().Btn_Disable)->Click();
        EXPECT_EQ(f.NewWrites(), c.writes) << int(c.before);
    }
}

// A write or read the link reports as failed stops the action at once and
// is told in the page's error box; gamma is not switched on after it.
TEST(GammaPage, AFailedTransferStopsTheWriteAndIsTold) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        // Pointer to a button member of the page, so one case table can click different buttons.
        ui::Button* GammaPage::*button;
        std::string message;
        size_t dataWrites;  // writes of 0x66 the scaler took
    };
    // Over IIC the debug slave goes away at the third 0x66 write, and the scaler has taken three
    // data bytes when the write stops; with the USB bridge cut the 0x67 write fails before any
    // data; Enable on a cut printer port fails reading 0x67, which it reads before deciding
    // whether to write.
    const Case cases[] = {
        {"Write To IC, debug slave gone mid-table", vex::kCommIic,
         LinkFailure::At(MidRunFault::DebugSlaveGone, 0x66, 3), &GammaPage::Btn_WriteIC,
         "Write To IC stopped: writing register 0x66 failed.", 3},
        {"Write To IC, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb), &GammaPage::Btn_WriteIC,
         "Write To IC stopped: writing register 0x67 failed.", 0},
        {"Enable Gamma, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         &GammaPage::Btn_Enable, "Enable Gamma stopped: reading register 0x67 failed.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GammaBench f;
        // Each case sets the link type so the action goes through the link its failure cuts.
        vex::SetCommType(f.app.link, c.link);
        f.Page().GTTypeCombox->SetItemIndex(vex::kGammaOld);
        f.FillGrid();
        f.Page().BtnGT2FW->Click();
        f.Preset(0x67, 0x05);
        f.dialogs.ClearCalls();
        // The fault starts after the setup writes and is kept in a named variable, so it lasts
        // through the click.
        const auto fault = c.failure.Start(f.board);
        (f.Page().*c.button)->Click();
        ASSERT_FALSE(f.dialogs.Calls().empty());
        EXPECT_EQ(f.LastDialog().text, c.message);
        EXPECT_EQ(f.LastDialog().caption, "Error Message");
        size_t data = 0;
        for (const auto& [reg, value] : f.NewWrites()) {
            if (reg == 0x66) ++data;
            // No 0x67 write with 0x40 set may appear, whether from Write To IC or from Enable.
            EXPECT_FALSE(reg == 0x67 && (value & 0x40) != 0) << "gamma is not switched on after a failure";
        }
        EXPECT_EQ(data, c.dataWrites);
        // The button is enabled again after the failure.
        EXPECT_TRUE(f.Page().Btn_WriteIC->Enabled());
    }
}

TEST(GammaPage, TypeIsStoredAndTheGridTakesOnlyDigits) {
    GammaBench f;
    GammaPage& page = f.Page();
    // Pick chooses as a user would; New is stored as 0 and Old as 1.
    MainWindowBench::Pick(*page.GTTypeCombox, vex::kGammaNew);
    EXPECT_EQ(f.Stored(vex::setting::kGammaType), 0u);
    MainWindowBench::Pick(*page.GTTypeCombox, vex::kGammaOld);
    EXPECT_EQ(f.Stored(vex::setting::kGammaType), 1u);

    page.GT_Grid->SetCol(1);
    page.GT_Grid->SetRow(1);
    // Letters and the minus sign are dropped as they are typed, leaving only the digits.
    page.GT_Grid->TypeText("1a2-3");
    EXPECT_EQ(f.Cell(0, 0), "123");
}

}  // namespace
