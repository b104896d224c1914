#include <gtest/gtest.h>

#include <sstream>

#include "probe/DdcData.h"
#include "probe/DdcFiles.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"

namespace probe {
namespace {

using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;

void FillImage(DdcData& ddc) {
    for (size_t i = 0; i < 256; ++i) ddc.DdcImage[i] = static_cast<int32_t>((i * 7 + 3) & 0xFF);
}

TEST(DdcFilesTest, DatFileIsEightLinesOf48CharactersAndReadsBack) {
    TempFolder folder;
    DdcData ddc;
    FillImage(ddc);
    Make_Hex_Text(ddc);
    ASSERT_TRUE(Save_Dat_File(ddc, folder / "a.dat"));
    const std::string text = Contents(folder / "a.dat");
    ASSERT_EQ(text.size(), 8u * 50u);
    for (size_t r = 0; r < 8; ++r) {
        EXPECT_EQ(text.substr(r * 50 + 47, 3), " \r\n");
    }
    EXPECT_EQ(text.substr(0, 6), "03 0A ");

    DdcData back;
    back.DdcFileBuffer.fill(0x55);
    Open_Dat_File(back, folder / "a.dat");
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(back.DdcFileBuffer[i], ddc.DdcImage[i]) << i;
    EXPECT_EQ(back.DdcFileBuffer[128], 0x55);
}

TEST(DdcFilesTest, DatItemsInLowerCaseAndNonHexItems) {
    TempFolder folder;
    std::string text = "ab zz 0f";
    WriteBytes(folder / "b.dat", text + "\r\n\r\n\r\n");
    DdcData ddc;
    ddc.DdcFileBuffer.fill(0x55);
    Open_Dat_File(ddc, folder / "b.dat");
    EXPECT_EQ(ddc.DdcFileBuffer[0], 0xAB);
    EXPECT_EQ(ddc.DdcFileBuffer[1], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[2], 0x0F);
    // The rest of the block is cleared, not left from before.
    EXPECT_EQ(ddc.DdcFileBuffer[16], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[127], 0);
}

TEST(DdcFilesTest, BinFilesShortAndFullAndSaves) {
    TempFolder folder;
    DdcData ddc;
    ddc.DdcFileBuffer.fill(0x55);
    WriteBytes(folder / "short.bin", std::string("\x00\xFF\x12", 3));
    Open_Bin_File(ddc, folder / "short.bin");
    EXPECT_EQ(ddc.DdcFileBuffer[1], 0xFF);
    EXPECT_EQ(ddc.DdcFileBuffer[2], 0x12);
    EXPECT_EQ(ddc.DdcFileBuffer[3], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[255], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[256], 0x55);

    FillImage(ddc);
    WriteBytes(folder / "long.bin", std::string(300, 'x'));
    ASSERT_TRUE(Save_Bin_File(ddc, folder / "long.bin", false));
    std::string bytes = Contents(folder / "long.bin");
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[127]), ddc.DdcImage[127]);
    EXPECT_EQ(bytes.substr(128), std::string(128, '\xFF'));

    ASSERT_TRUE(Save_Bin_File(ddc, folder / "whole.bin", true));
    bytes = Contents(folder / "whole.bin");
    ASSERT_EQ(bytes.size(), 256u);
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(static_cast<uint8_t>(bytes[i]), ddc.DdcImage[i]) << i;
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
    WriteBytes(folder / "h.txt", text);
    DdcData ddc;
    ddc.DdcFileBuffer.fill(0x55);
    Open_HDMI_Txt_File(ddc, folder / "h.txt");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(ddc.DdcFileBuffer[static_cast<size_t>(i)], i) << i;

    // One-character, "x1F" and non-hex fields; a short file clears the rest.
    WriteBytes(folder / "s.txt", "7, x1F ,zz\r\n");
    Open_HDMI_Txt_File(ddc, folder / "s.txt");
    EXPECT_EQ(ddc.DdcFileBuffer[0], 7);
    EXPECT_EQ(ddc.DdcFileBuffer[1], 0x1F);
    EXPECT_EQ(ddc.DdcFileBuffer[2], 0);
    EXPECT_EQ(ddc.DdcFileBuffer[3], 0);
}

TEST(DdcFilesTest, QuillmarkTextAndDdcLayouts) {
    TempFolder folder;
    std::string txt;
    for (int r = 0; r < 16; ++r) {
        for (int j = 0; j < 8; ++j) {
            char item[4];
            std::snprintf(item, sizeof item, "%02X ", r * 8 + j);
            txt += item;
        }
        txt += "\r\n";
    }
    WriteBytes(folder / "q.txt", txt);
    DdcData ddc;
    Open_Quillmark_Txt_File(ddc, folder / "q.txt");
    for (int i = 0; i < 128; ++i) EXPECT_EQ(ddc.DdcFileBuffer[static_cast<size_t>(i)], i) << i;

    // The .DDC file: the .dat layout with empty lines anywhere.
    FillImage(ddc);
    Make_Hex_Text(ddc);
    ASSERT_TRUE(Save_Dat_File(ddc, folder / "a.dat"));
    std::string dat = Contents(folder / "a.dat");
    std::string spaced = "\r\n\r\n";
    for (size_t r = 0; r < 8; ++r) spaced += dat.substr(r * 50, 50) + "\r\n";
    WriteBytes(folder / "q.DDC", spaced);
    DdcData back;
    Open_Quillmark_Ddc_File(back, folder / "q.DDC");
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(back.DdcFileBuffer[i], ddc.DdcImage[i]) << i;
}

TEST(DdcFilesTest, DdcParFiles) {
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
        ddc.Params = DdcParams{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::ostringstream warnings;
        Open_DdcPar_File(ddc, folder / "Ddc.par", warnings);
        const auto& p = ddc.Params;
        const auto& e = c.params;
        const std::string label = c.text ? c.text : "none";
        EXPECT_EQ(DdcParText(p), DdcParText(e)) << label;
        EXPECT_EQ(Contents(folder / "Ddc.par"), c.after) << label;
        EXPECT_EQ(!warnings.str().empty(), c.warned) << label;
    }
}

}  // namespace
}  // namespace probe
