// The EDID window's image on the simulated board: the text files, the
// checksum button and calculator, the grid's cells and pending edit, and
// the colour marks.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "edid/codec/EdidTextFile.h"
#include "tests/edid/EdidBench.h"

namespace {

using testing_support::EdidBench;
using testing_support::LoadEdidFixture;
namespace fs = std::filesystem;

// Reads the whole file in binary mode so its CR LF pairs reach the test unchanged, which the line
// count below depends on. A missing file gives an empty string.
std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// window opens it.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sums the 128 bytes from `from` modulo 256. A block whose last byte is a correct checksum gives
// 0. Callers pass 0 or 128.
int BlockSum(const std::array<uint8_t, 256>& bytes, size_t from) {
    return std::accumulate(bytes.begin() + from, bytes.begin() + from + 128, 0) % 256;
}

TEST(EdidWindow, ShowsItsPagesToolsAndDefaults) {
    EdidBench f;
    vex::TfEDID& w = f.Edid();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "EDID v6.4");
    const char* const pages[] = {"BIN/Programing Config", "Get CheckSum", "Vendor ID/Version",
                                 "Display Parameter/Color", "Standard Timing", "Descriptor/Checksum",
                                 "(EXT)Tag/SVD/SAD", "(EXT)SADB/VSDB", "(EXT)Descriptor/Checksum"};
    // Page captions are compared in order, so the page order is part of what is checked, not just
    // the set of names.
    for (size_t i = 0; i < w.Pages.size(); ++i) EXPECT_EQ(w.Pages[i]->Caption(), pages[i]);
    EXPECT_EQ(w.tlOpen->Hint(), "Open File");
    EXPECT_EQ(w.WriteEE->Hint(), "Write EEPROM");
    // Row 0 and column 0 hold labels, so byte i sits at column i % 16 + 1, row i / 16 + 1. Byte
    // 0x13, for example, is at column 4, row 2. RedCells and the grid test rely on this layout.
    EXPECT_EQ(w.sgCR->Cells(1, 0), "x0");
    EXPECT_EQ(w.sgCR->Cells(16, 0), "xF");
    EXPECT_EQ(w.sgCR->Cells(0, 16), "Fx");
    EXPECT_EQ(w.sgCR->Cells(1, 1), "") << "cells nobody wrote stay empty";
    EXPECT_EQ(w.slv_addr->Text(), "A0");
    EXPECT_EQ(w.cbByte_Num->Text(), "8");
    // The combo box shows "8" while no item is selected, so the text is set without picking an
    // item.
    EXPECT_EQ(w.cbByte_Num->ItemIndex(), -1);
    EXPECT_TRUE(w.EdidImage.FirstDisplay);
    EXPECT_EQ(f.app.Form1->Label1->Caption(), "Write  EDID  Fail !");
    EXPECT_EQ(f.app.Form2->Label1->Caption(), "Open File  Fail !");
}

// The loaded image has 256 bytes, but 128 mode saves only the first 128. A name typed without an
// extension gets ".ksx".
TEST(EdidFiles, SavingIn128ModeWritesEightLinesAndNeverDoublesTheExtension) {
    EdidBench f;
    f.LoadImage(LoadEdidFixture("digital256.hex"));
    const fs::path folder = f.systemFolder.path();
    const std::string expected = edid::EdidTextFileText(std::span(f.Image()).first(128));

    f.dialogs.AnswerSaveFile((folder / "edid").string());
    f.Edid().tlSaveClick();
    const std::string text = FileText(folder / "edid.ksx");
    EXPECT_EQ(text, expected);
    size_t lines = 0;
    // Each find starts past the previous pair (at + 2), so each CR LF is counted once. 128 bytes
    // at 16 tokens a line make 8 lines.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 8u);
    // A line is sixteen 5-character tokens "0xHH," (80 characters) plus CR LF, which makes 82.
    EXPECT_EQ(text.substr(0, 82), "0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,0x46,0xD8,0x34,0x12,0x01,0x00,0x00,0x00,\r\n");

    // Choosing the existing file replaces it, whatever the case of its extension.
    f.Use256(true);
    // Choosing an existing file name rewrites that file rather than adding a second ".ksx". After
    // Use256(true) the rewritten edid.ksx holds all 256 bytes.
    for (const char* name : {"edid.ksx", "EDID.KSX"}) {
        f.dialogs.AnswerSaveFile((folder / name).string());
        f.Edid().tlSaveClick();
    }
    EXPECT_EQ(FileText(folder / "edid.ksx"), edid::EdidTextFileText(f.Image()));
    EXPECT_FALSE(fs::exists(folder / "edid.ksx.ksx"));
    EXPECT_FALSE(fs::exists(folder / "EDID.KSX.ksx"));
}

TEST(EdidFiles, SaveThenOpenRestoresThe256ByteImage) {
    EdidBench f;
    f.Use256(true);
    const auto fixture = LoadEdidFixture("digital256.hex");
    f.LoadImage(fixture);
    const fs::path file = f.systemFolder.path() / "full.ksx";
    f.dialogs.AnswerSaveFile(file.string());
    f.Edid().tlSaveClick();

    // Zeroing the image after the save means the equality below can only hold if Open restored
    // every byte. Cells 0x08 and 255 show that the grid was refreshed too.
    f.Image().fill(0);
    f.dialogs.AnswerOpenFile(file.string());
    f.Edid().tlOpenClick();
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.end(), f.Image().begin()));
    EXPECT_EQ(f.Cell(0x08), "46");
    EXPECT_EQ(f.Cell(255), "ED");
}

// The image is filled with 0x55 first, so any byte the file does not supply is visible as 0x55
// afterwards. Its cell stays empty because the bench grid starts blank.
TEST(EdidFiles, OpenFillsOnlyWhatTheFileAndTheLengthGive) {
    struct Case {
        const char* name;
        std::string text;
        bool use256;
        size_t filled;  // bytes taken from the file; the rest keep 0x55
    };
    // A 16-line file made from the 256-byte fixture. In 128 mode only its first 128 tokens are
    // read.
    const std::string full = edid::EdidTextFileText(LoadEdidFixture("digital256.hex"));
    const Case cases[] = {
        {"128 mode reads 128 tokens of a 16-line file", full, false, 128},
        {"a short file keeps the tail", "0x00,0xFF,0xFF,", true, 3},
        {"a thousand characters without x end the reading", "0x01," + std::string(1000, '-') + "0x02,", true, 1},
    };
    for (const Case& c : cases) {
        EdidBench f;
        f.Use256(c.use256);
        f.Image().fill(0x55);
        const fs::path file = f.systemFolder.path() / "in.ksx";
        WriteText(file, c.text);
        f.dialogs.AnswerOpenFile(file.string());
        f.Edid().tlOpenClick();
        // The window's Open is checked against the codec's own reader with the same length, so
        // both must agree token by token.
        const auto expected = edid::ReadEdidTextFile(c.text, c.use256 ? 256 : 128);
        ASSERT_EQ(expected.size(), c.filled) << c.name;
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(f.Image()[i], i < c.filled ? expected[i] : 0x55) << c.name << " byte " << i;
            EXPECT_EQ(f.Cell(static_cast<int>(i)), i < c.filled ? vex::HexByte(expected[i]) : "") << c.name;
        }
    }
    EdidBench f;
    f.Use256(true);
    const fs::path file = f.systemFolder.path() / "tokens.ksx";
    // "x" starts a token and its case does not matter. Blanks between x and the digits are
    // skipped, so "x 3 4" gives 0x34. Non-digits follow EdidHexValue's rule: "xG9" gives 0x09 and
    // "xAG" gives 0xAA.
    WriteText(file, "0x1F, 0X2e, x 3 4 xG9 xAG");
    f.dialogs.AnswerOpenFile(file.string());
    f.Edid().tlOpenClick();
    EXPECT_EQ(std::vector<uint8_t>(f.Image().begin(), f.Image().begin() + 5),
              (std::vector<uint8_t>{0x1F, 0x2E, 0x34, 0x09, 0xAA}));
}

TEST(EdidFiles, AFileThatCannotBeReadOrWrittenIsNamedAndChangesNothing) {
    EdidBench f;
    f.LoadImage(LoadEdidFixture("analog128.hex"));
    const auto before = f.Image();
    // The folder "nowhere" does not exist. Open and Save each show one message naming the path.
    // Neither changes the image or the grid, and neither creates the folder.
    const fs::path missing = f.systemFolder.path() / "nowhere" / "edid.ksx";

    f.dialogs.AnswerOpenFile(missing.string());
    f.Edid().tlOpenClick();
    f.dialogs.AnswerSaveFile(missing.string());
    f.Edid().tlSaveClick();

    const auto messages = f.dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    EXPECT_EQ(f.Image(), before);
    EXPECT_EQ(f.Cell(0), vex::HexByte(before[0])) << "the grid shows the image opened before";
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // A register page file (raw bytes, same extension) opens harmlessly.
    const fs::path page = f.systemFolder.path() / "page.ksx";
    std::string raw;
    // A file of raw bytes from 255 down to 0. The test checks only that no further message
    // appears; the image it leaves is not compared.
    for (int i = 0; i < 256; ++i) raw.push_back(static_cast<char>(255 - i));
    WriteText(page, raw);
    f.dialogs.AnswerOpenFile(page.string());
    f.Edid().tlOpenClick();
    EXPECT_EQ(f.dialogs.Messages().size(), 2u);
}

TEST(EdidChecksums, UpdateCheckSumMakesBothBlocksSumToZeroIn256Mode) {
    EdidBench f;
    f.Use256(true);
    auto spoiled = LoadEdidFixture("digital256.hex");
    // Changing one byte in each block makes both stored checksums wrong. Update recomputes byte
    // 127 and byte 255. The "old" fields show the stored values from before the update, the
    // fixture's 74 and ED.
    spoiled[0x12] = 0x04;
    spoiled[0xC0] = 0x77;
    f.LoadImage(spoiled);
    f.Edid().UpdateCheckSumClick();
    EXPECT_EQ(BlockSum(f.Image(), 0), 0);
    EXPECT_EQ(BlockSum(f.Image(), 128), 0);
    EXPECT_EQ(f.Edid().eOldCheckSum1->Text(), "74");
    EXPECT_EQ(f.Edid().eOldCheckSum2->Text(), "ED");
    EXPECT_EQ(f.Edid().eNewCheckSum1->Text(), vex::HexByte(f.Image()[127]));
    EXPECT_EQ(f.Edid().eNewCheckSum2->Text(), vex::HexByte(f.Image()[255]));
    // Byte 127 is the last cell of grid row 8, so the grid shows the new checksum as well as the
    // image.
    EXPECT_EQ(f.Cell(127), f.Edid().eNewCheckSum1->Text()) << "column 16, row 8";
    EXPECT_EQ(f.Cell(255), f.Edid().eNewCheckSum2->Text());
}

// In 128 mode only block 0 is repaired. Byte 255 keeps 0xED, and the typed "5A" in eNewCheckSum2
// is neither replaced nor written into the image.
TEST(EdidChecksums, In128ModeByte255AndItsNewChecksumStayAlone) {
    EdidBench f;
    auto spoiled = LoadEdidFixture("digital256.hex");
    spoiled[0x12] = 0x04;
    spoiled[0xC0] = 0x77;
    f.LoadImage(spoiled);
    f.Edid().eNewCheckSum2->SetText("5A");
    f.Edid().UpdateCheckSumClick();
    EXPECT_EQ(BlockSum(f.Image(), 0), 0);
    EXPECT_EQ(f.Image()[255], 0xED);
    EXPECT_EQ(f.Edid().eOldCheckSum2->Text(), "ED") << "shown for 128-byte images too";
    EXPECT_EQ(f.Edid().eNewCheckSum2->Text(), "5A");
    EXPECT_EQ(f.Cell(255), "ED") << "as the file showed it";
}

TEST(EdidChecksums, TheCalculatorSumsTheFirst127TokensOfItsMemo) {
    EdidBench f;
    vex::TfEDID& w = f.Edid();
    // The samples are whole blocks: the checksum they give is their last byte.
    w.bGet_EDID_Data1Click();
    w.bGet_EDID_Data2Click();
    EXPECT_EQ(w.eGet_EDID_Data1->Text(), "74");
    EXPECT_EQ(w.eGet_EDID_Data2->Text(), "ED");

    w.mEDID_Data1->SetText("0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,");
    w.bGet_EDID_Data1Click();
    // Eight tokens sum to 6 × 0xFF = 0x5FA, which is 0xFA modulo 256. The checksum is 0x100 − 0xFA
    // = 0x06.
    EXPECT_EQ(w.eGet_EDID_Data1->Text(), "06");

    w.Button4Click();
    EXPECT_EQ(w.mEDID_Data2->Text(), "");
    w.bGet_EDID_Data2Click();
    // Button4 empties memo 2, and an empty memo sums to zero, so the checksum is 00.
    EXPECT_EQ(w.eGet_EDID_Data2->Text(), "00");

    // 400 tokens: the 127 first count, the ones past 300 are dropped.
    std::string many;
    for (int i = 0; i < 400; ++i) many += i < 127 ? "0X01, " : "0xFF, ";
    w.mEDID_Data2->SetText(many);
    w.bGet_EDID_Data2Click();
    // Only the first 127 tokens (all 0x01) count, so the sum is 127 = 0x7F and the checksum is
    // 0x100 − 0x7F = 0x81.
    EXPECT_EQ(w.eGet_EDID_Data2->Text(), "81");
    // The bench image starts at zero and this test loads none, so any change by the calculator
    // would show here.
    EXPECT_EQ(f.Image(), (std::array<uint8_t, 256>{})) << "the calculator leaves the image alone";
}

TEST(EdidGrid, TheCellsOfABytesAndTheTypedValueMakeThePendingEdit) {
    EdidBench f;
    const vex::CellRecord& cells = f.app.cellRecord;
    struct Case {
        int col, row;
        const char* typed;
        uint8_t value;
        uint8_t offset;
    };
    // The offset is (row − 1) × 16 + (column − 1). Column 16, row 8 gives 127; column 1, row 9
    // gives 128; column 3, row 1 gives 2. Typing " 5" shows that a leading blank is accepted and
    // still gives 0x05.
    for (const Case c : {Case{16, 8, "7", 0x07, 127}, Case{1, 9, " 5", 0x05, 128}, Case{3, 1, "01", 0x01, 2}}) {
        f.Edid().sgCR->ClickCell(c.col, c.row);
        f.Edid().sgCR->TypeText(c.typed);
        EXPECT_EQ(f.Edid().sgCR->Cells(c.col, c.row), c.typed);
        EXPECT_EQ(cells.EditCell.row, c.row);
        EXPECT_EQ(cells.EditCell.column, c.col);
        EXPECT_EQ(cells.SelectedCell.row, c.row);
        // Clearing the logs here leaves only the transactions that Enter caused.
        f.ClearLogs();
        f.Edid().sgCR->TypeText("\r");
        const std::string offset = vex::HexByte(c.offset);
        const std::string value = vex::HexByte(c.value);
        // The byte, the part polled until its write cycle is over, the byte read back.
        EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @A0+ " + offset + "+ " + value + "+ P", "S @A0+ P",
                                                              "S @A0+ " + offset + "+ Sr @A1+ r" + value + "- P"}));
        EXPECT_EQ(f.Image()[c.offset], c.value);
        EXPECT_EQ(cells.LastWrittenValue, c.value);
    }
}

// The colour of the middle of each data cell: red or not.
std::array<bool, 256> RedCells(vex::TfEDID& w) {
    // The repaint comes before the grab so that the picture shows the current marks. The pixel two
    // points inside each cell's bottom-right corner is sampled to miss both the text and the grid
    // lines.
    w.sgCR->repaint();
    const QImage image = w.sgCR->grab().toImage();
    std::array<bool, 256> red{};
    for (int i = 0; i < 256; ++i) {
        const QRect rect = w.sgCR->CellRect(i % 16 + 1, i / 16 + 1);
        red[i] = image.pixelColor(rect.right() - 2, rect.bottom() - 2) == QColor(Qt::red);
    }
    return red;
}

TEST(EdidGrid, RedMarksComeOnlyAfterASuccessfulReadOnTheBytesThatChangedAndAFailedReadKeepsThem) {
    EdidBench f;
    f.Use256(true);
    f.Edid().ColorMark->SetChecked(true);
    f.LoadImage(LoadEdidFixture("digital256.hex"));
    // With the backup zeroed, nearly every byte differs from it. If marks came from the backup
    // alone, the grid would already be red, so "no marks" shows that marks need a read.
    f.Edid().EdidImage.Backup.fill(0);
    EXPECT_EQ(RedCells(f.Edid()), (std::array<bool, 256>{})) << "no read yet";

    // A failed read leaves no marks either.
    f.board.pcBus.SetAbsent(0xA0, true);
    f.Edid().ReadEEClick();
    EXPECT_EQ(f.Result(), "Read EDID Fail!");
    EXPECT_TRUE(f.Edid().EdidImage.FirstDisplay);
    EXPECT_EQ(RedCells(f.Edid()), (std::array<bool, 256>{}));
    f.board.pcBus.SetAbsent(0xA0, false);

    // The part differs from the image in bytes 3 and 200.
    std::copy(f.Image().begin(), f.Image().end(), f.board.edidEeprom.Data().begin());
    f.board.edidEeprom.Data()[3] = 0x12;
    f.board.edidEeprom.Data()[200] = 0x34;
    f.Edid().ReadEEClick();
    EXPECT_FALSE(f.Edid().EdidImage.FirstDisplay);
    std::array<bool, 256> expected{};
    expected[3] = expected[200] = true;
    EXPECT_EQ(RedCells(f.Edid()), expected);

    // A read that fails then keeps them: they still tell what the last good
    // read changed.
    f.board.pcBus.SetAbsent(0xA0, true);
    f.Edid().ReadEEClick();
    EXPECT_EQ(f.Result(), "Read EDID Fail!");
    EXPECT_EQ(RedCells(f.Edid()), expected);
    f.board.pcBus.SetAbsent(0xA0, false);

    // An Enter write is marked too; switching the mark off clears them all.
    f.TypeAt(17, "AB\r");
    expected[17] = true;
    EXPECT_EQ(RedCells(f.Edid()), expected);
    f.Edid().ColorMark->SetChecked(false);
    EXPECT_EQ(RedCells(f.Edid()), (std::array<bool, 256>{}));
}

}  // namespace
