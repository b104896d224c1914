/*
 * Tests the readers and writers for EDID image files: the .dat hex text, the Quillmark .txt and
 * .DDC text layouts, HDMI text with 0x items, raw .bin files and the Ddc.par settings. Writers
 * work from DdcImage, and Make_Hex_Text must fill DdcHexText before a .dat save. Every reader
 * fills DdcFileBuffer and, on refusal, sets the error to "Cannot read PATH: " followed by the line
 * and the item. Buffers are first filled with 0x55, so a test can see which entries a reader wrote
 * and that a refused file leaves all of them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/AsciiText.h"

#include "probe/DdcData.h"
#include "probe/DdcFiles.h"
#include "probe/port/SettingsFolder.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace probe {
namespace {

using testing_support::Contents;
using testing_support::MakeFifo;
using testing_support::MakeSparseFile;
using testing_support::TempFolder;
using testing_support::WriteBytes;

void FillImage(DdcData& ddc) {
    // Multiplying by the odd number 7 gives no repeat over 256 entries; i = 0 and 1 give 0x03 and
    // 0x0A, the start checked in the .dat text.
    for (size_t i = 0; i < 256; ++i) ddc.DdcImage[i] = static_cast<int32_t>((i * 7 + 3) & 0xFF);
}

TEST(DdcFilesTest, DatFileIsEightLinesOf48CharactersAndReadsBack) {
    TempFolder folder;
    DdcData ddc;
    FillImage(ddc);
    Make_Hex_Text(ddc);
    ASSERT_TRUE(Save_Dat_File(ddc, folder / "a.dat"));
    const std::string text = Contents(folder / "a.dat");
    // Each line holds 16 items of two hex digits and a space, 48 characters, then CR LF, so 8
    // lines of 50 hold the first 128 bytes.
    ASSERT_EQ(text.size(), 8u * 50u);
    for (size_t r = 0; r < 8; ++r) {
        EXPECT_EQ(text.substr(r * 50 + 47, 3), " \r\n");
    }
    EXPECT_EQ(text.substr(0, 6), "03 0A ");

    DdcData back;
    back.DdcFileBuffer.fill(0x55);
    std::string error;
    ASSERT_TRUE(Open_Dat_File(back, folder / "a.dat", error)) << error;
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(back.DdcFileBuffer[i], ddc.DdcImage[i]) << i;
    // A .dat holds one block, so entry 128 keeps its 0x55.
    EXPECT_EQ(back.DdcFileBuffer[128], 0x55);

    // Lower-case digits are the layout too.
    std::string lower = text;
    // Only the first item changes, to "ab", which is read as 0xAB.
    lower.replace(0, 2, "ab");
    WriteBytes(folder / "lower.dat", lower);
    ASSERT_TRUE(Open_Dat_File(back, folder / "lower.dat", error)) << error;
    EXPECT_EQ(back.DdcFileBuffer[0], 0xAB);
}

// A text that leaves its layout is refused with the line and the item, and
// the buffer keeps every byte it held: no zeros for what could not be read.
TEST(DdcFilesTest, TextFilesThatLeaveTheirLayoutAreRefused) {
    using Reader = bool (*)(DdcData&, const std::filesystem::path&, std::string&);
    std::string dat;
    {
        DdcData ddc;
        FillImage(ddc);
        Make_Hex_Text(ddc);
        for (size_t i = 0; i < 128; ++i) dat += ddc.DdcHexText[i] + (i % 16 == 15 ? "\r\n" : "");
    }
    // Bytes 0 to 255 in order; the first two, 0x00 and 0x01, are not hex text.
    std::string binary(256, '\0');
    for (int i = 0; i < 256; ++i) binary[static_cast<size_t>(i)] = static_cast<char>(i);
    std::string hdmi;
    for (int i = 0; i < 256; ++i) hdmi += "0x" + platform::HexByte(static_cast<uint8_t>(i)) + (i % 16 == 15 ? ",\r\n\r\n" : ",");
    const struct {
        const char* name;
        Reader reader;
        std::string text;
        std::string fault;  // after "Cannot read PATH: "
    } cases[] = {
        {"non-hex item", Open_Dat_File, dat.substr(0, 53) + "zz" + dat.substr(55),
         "line 2: item 2 \"zz\" is not two hex digits"},
        {"4 lines only", Open_Dat_File, dat.substr(0, 200), "line 5: missing; 8 lines expected"},
        {"256 binary bytes", Open_Dat_File, binary, "line 1: item 1 \"" + binary.substr(0, 2) + "\" is not two hex digits"},
        {".DDC: a short line", Open_Quillmark_Ddc_File, "\r\n" + dat.substr(0, 45) + "\r\n" + dat.substr(50),
         "line 2: item 16 missing"},
        {"Quillmark .txt: the .dat's 8 lines", Open_Quillmark_Txt_File, dat, "line 1: text after item 8"},
        {"HDMI text: 0x5 is no byte", Open_HDMI_Txt_File, hdmi.substr(0, 15) + "0x5," + hdmi.substr(20),
         "line 1: item 4 \"0x5\" does not end in a hex byte"},
        {"HDMI text: control bytes and a NUL", Open_HDMI_Txt_File, "0x00," + std::string("\x1B[2J\x00\x07", 6) + ",",
         "line 1: item 2 \"\\x1B[2J\\x00\\x07\" does not end in a hex byte"},
        {"HDMI text: 255 items", Open_HDMI_Txt_File, hdmi.substr(0, hdmi.size() - 9),
         "line 31: item 256 missing; 256 items expected"},
        {"HDMI text: 257 items", Open_HDMI_Txt_File, hdmi + "0x00", "line 33: item 257: more than 256 items"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const auto file = folder / "f";
        WriteBytes(file, c.text);
        DdcData ddc;
        ddc.DdcFileBuffer.fill(0x55);
        std::string error;
        EXPECT_FALSE(c.reader(ddc, file, error)) << c.name;
        EXPECT_EQ(error, "Cannot read " + file.string() + ": " + c.fault) << c.name;
        // ASSERT stops at the first changed entry instead of reporting up to 257 of them.
        for (const int16_t entry : ddc.DdcFileBuffer) ASSERT_EQ(entry, 0x55) << c.name;
    }
}

TEST(DdcFilesTest, BinFilesShortAndFullAndSaves) {
    TempFolder folder;
    DdcData ddc;
    ddc.DdcFileBuffer.fill(0x55);
    std::string error;
    // A file shorter than the block it is opened as holds no image.
    const std::string block(128, '\x12');
    WriteBytes(folder / "short.bin", std::string("\x00\xFF\x12", 3));
    EXPECT_FALSE(Open_Bin_File(ddc, folder / "short.bin", error));
    // A 3-byte file falls short of one 128-byte block.
    EXPECT_EQ(error, "Cannot read " + (folder / "short.bin").string() + ": 3 bytes; at least 128 expected");
    WriteBytes(folder / "block.bin", block);
    // The HDMI reader refuses a 128-byte file, and entry 0 keeps its 0x55.
    EXPECT_FALSE(Open_HDMI_Bin_File(ddc, folder / "block.bin", error));
    EXPECT_EQ(ddc.DdcFileBuffer[0], 0x55);
    // A one-block read fills 0 to 127, zeroes 128 to 255, and leaves entry 256, outside the image,
    // as it was.
    ASSERT_TRUE(Open_Bin_File(ddc, folder / "block.bin", error));
    EXPECT_EQ(ddc.DdcFileBuffer[127], 0x12);
    EXPECT_EQ(ddc.DdcFileBuffer[128], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[255], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[256], 0x55);

    FillImage(ddc);
    // The 300-byte file shows that a save replaces old content instead of writing over its start.
    WriteBytes(folder / "long.bin", std::string(300, 'x'));
    // With false only block 0 is written, followed by 128 bytes of 0xFF; with true, below, all 256
    // image bytes are written.
    ASSERT_TRUE(Save_Bin_File(ddc, folder / "long.bin", false));
    std::string bytes = Contents(folder / "long.bin");
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[127]), ddc.DdcImage[127]);
    EXPECT_EQ(bytes.substr(128), std::string(128, '\xFF'));

    ASSERT_TRUE(Save_Bin_File(ddc, folder / "whole.bin", true));
    bytes = Contents(folder / "whole.bin");
    ASSERT_EQ(bytes.size(), 256u);
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(static_cast<uint8_t>(bytes[i]), ddc.DdcImage[i]) << i;
    ASSERT_TRUE(Open_HDMI_Bin_File(ddc, folder / "whole.bin", error));
    EXPECT_EQ(ddc.DdcFileBuffer[255], ddc.DdcImage[255]);
}

TEST(DdcFilesTest, HdmiTextWithBlankLinesBetweenRows) {
    TempFolder folder;
    std::string text;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            char item[8];
            std::snprintf(item, sizeof item, "0x%02X,", r * 16 + c);
            text += item;
        }
        text += "\r\n\r\n";
    }
    // One-character and "x1F" fields are bytes too.
    text.replace(0, 5, "7,");
    text.replace(text.find("0x01,"), 5, " x1F ,");
    WriteBytes(folder / "h.txt", text);
    DdcData ddc;
    ddc.DdcFileBuffer.fill(0x55);
    std::string error;
    ASSERT_TRUE(Open_HDMI_Txt_File(ddc, folder / "h.txt", error)) << error;
    EXPECT_EQ(ddc.DdcFileBuffer[0], 7);
    EXPECT_EQ(ddc.DdcFileBuffer[1], 0x1F);
    // Every other item keeps its index as its value.
    for (int i = 2; i < 256; ++i) EXPECT_EQ(ddc.DdcFileBuffer[static_cast<size_t>(i)], i) << i;
}

TEST(DdcFilesTest, QuillmarkTextAndDdcLayouts) {
    TempFolder folder;
    std::string txt;
    for (int r = 0; r < 16; ++r) {
        for (int j = 0; j < 8; ++j) {
            char item[4];
            // Sixteen lines of 8 items give 128 bytes holding 0 to 127.
            std::snprintf(item, sizeof item, "%02X ", r * 8 + j);
            txt += item;
        }
        txt += "\r\n";
    }
    WriteBytes(folder / "q.txt", txt);
    DdcData ddc;
    std::string error;
    ASSERT_TRUE(Open_Quillmark_Txt_File(ddc, folder / "q.txt", error)) << error;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(ddc.DdcFileBuffer[static_cast<size_t>(i)], i) << i;

    // The .DDC file: the .dat layout with empty lines anywhere.
    FillImage(ddc);
    Make_Hex_Text(ddc);
    ASSERT_TRUE(Save_Dat_File(ddc, folder / "a.dat"));
    std::string dat = Contents(folder / "a.dat");
    // Two empty lines come first, and each 50-character .dat line is followed by one more empty
    // line.
    std::string spaced = "\r\n\r\n";
    for (size_t r = 0; r < 8; ++r) spaced += dat.substr(r * 50, 50) + "\r\n";
    WriteBytes(folder / "q.DDC", spaced);
    DdcData back;
    ASSERT_TRUE(Open_Quillmark_Ddc_File(back, folder / "q.DDC", error)) << error;
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(back.DdcFileBuffer[i], ddc.DdcImage[i]) << i;
}

// Each reader refuses, before reading a byte, a file one byte past what its
// format can be, and a FIFO, which no writer ever opens here.
TEST(DdcFilesTest, ReadersRefuseAFileLargerThanTheirFormatAndAFifo) {
    using Reader = bool (*)(DdcData&, const std::filesystem::path&, std::string&);
    const struct {
        Reader reader;
        size_t bound;
    } cases[] = {
        {Open_Bin_File, kMaxBinFileBytes},           {Open_HDMI_Bin_File, kMaxBinFileBytes},
        {Open_HDMI_Txt_File, kMaxHdmiTextBytes},     {Open_Dat_File, kMaxBlockTextBytes},
        {Open_Quillmark_Ddc_File, kMaxBlockTextBytes}, {Open_Quillmark_Txt_File, kMaxBlockTextBytes},
    };
    TempFolder folder;
    // Opening a FIFO that no writer opens would block a reader, so it must be refused by its file
    // type before any read.
    const auto fifo = MakeFifo(folder / "pipe");
    for (const auto& c : cases) {
        // A sparse file reaches the size without any data being written; one byte past the bound
        // must be refused on size alone.
        const auto big = MakeSparseFile(folder / "big", c.bound + 1);
        DdcData ddc;
        ddc.DdcFileBuffer.fill(0x55);
        std::string error;
        EXPECT_FALSE(c.reader(ddc, big, error));
        EXPECT_EQ(error, "Cannot read " + big.string() + ": larger than " + std::to_string(c.bound) + " bytes");
        EXPECT_FALSE(c.reader(ddc, fifo, error));
        EXPECT_EQ(error, "Cannot read " + fifo.string() + ": not a regular file");
        EXPECT_EQ(ddc.DdcFileBuffer[0], 0x55);
    }
}

TEST(DdcFilesTest, DdcParFiles) {
    // Ten values, one per line with CR LF. A missing, empty, blank, non-numeric or short file is
    // rewritten with exactly this text.
    const char* defaults = "0\r\n0\r\n0\r\n1\r\n15\r\n1000\r\n1000\r\n2000\r\n2000\r\n1\r\n";
    const struct {
        const char* text;  // nullptr: no file
        DdcParams params;
        const char* after;
        bool warned;
    } cases[] = {
        {nullptr, DdcParams{}, defaults, false},
        {"", DdcParams{}, defaults, false},
        {"  \r\n\r\n", DdcParams{}, defaults, false},
        {"1\r\n1\r\nx\r\n2\r\n13\r\n5\r\n6\r\n7\r\n8\r\n0\r\n", DdcParams{}, defaults, false},
        {"1\r\n1\r\n1\r\n2\r\n13\r\n5\r\n6\r\n7\r\n8\r\n0\r\n\r\n\r\n", DdcParams{1, 1, 1, 2, 13, 5, 6, 7, 8, 0},
         "1\r\n1\r\n1\r\n2\r\n13\r\n5\r\n6\r\n7\r\n8\r\n0\r\n\r\n\r\n", false},
        {"1\r\n1\r\n1\r\n2\r\n13\r\n5\r\n", DdcParams{}, defaults, false},
        {"0\r\n0\r\n0\r\n4\r\n16\r\n-5\r\n6\r\n7\r\n8\r\n3\r\n", DdcParams{0, 0, 0, 1, 15, 1000, 6, 7, 8, 1},
         "0\r\n0\r\n0\r\n4\r\n16\r\n-5\r\n6\r\n7\r\n8\r\n3\r\n", true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.text != nullptr) WriteBytes(folder / "Ddc.par", c.text);
        DdcData ddc;
        // All zeros differ from every default, so a loaded default shows in the comparison.
        ddc.Params = DdcParams{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::ostringstream warnings;
        // Warnings go into this stream, which is checked only for being empty or not.
        SettingsSaves saves(warnings);
        Open_DdcPar_File(ddc, folder / "Ddc.par", saves);
        const auto& p = ddc.Params;
        const auto& e = c.params;
        const std::string label = c.text ? c.text : "none";
        // Comparing the text form checks all ten fields and prints them together on a mismatch.
        EXPECT_EQ(DdcParText(p), DdcParText(e)) << label;
        EXPECT_EQ(Contents(folder / "Ddc.par"), c.after) << label;
        EXPECT_EQ(!warnings.str().empty(), c.warned) << label;
    }
}

}  // namespace
}  // namespace probe
