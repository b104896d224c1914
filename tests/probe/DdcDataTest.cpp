/*
 * Tests the EDID helper on one hand-built 128-byte image. The Model fixture fills DdcFileBuffer,
 * sets its checksum and calls Load_Ddc_Data, which copies the buffer into DdcImage and the
 * descriptor table that the Get_ decoders read. Each test then changes bytes in DdcImage, or in
 * the buffer followed by a reload, and checks the decoded text, the Set_ encoders, checksum repair
 * and scan-code conversion. Every message the code raises is caught through ShowMessage, so a case
 * that should stay silent is checked as an empty list.
 */
#include "probe/DdcData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace probe {
namespace {

// An image with a right checksum: a 1280x1024 detailed timing in the first
// descriptor, a monitor name and a serial-number descriptor.
struct Model {
    DdcData data;
    std::vector<std::string> messages;

    Model() {
        // Collect messages instead of showing them; the tests compare the whole list, so both
        // order and count matter.
        data.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
        std::array<int16_t, 257>& b = data.DdcFileBuffer;
        // Zeroing all 257 entries first means every byte not set below counts as 0 in the checksum
        // and in the decoders.
        b = {};
        const int header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        for (int i = 0; i < 8; ++i) b[i] = static_cast<int16_t>(header[i]);
        // Together these make 0x0741, which splits into the 5-bit fields 1, 26, 1 that the name
        // decoder gives as "AZA".
        b[8] = 0x07;
        b[9] = 0x41;
        // Week 25 and year byte 18, which is decoded below as 2008.
        b[16] = 25;
        b[17] = 18;
        // Only the top bit is set; the decoder reads this as a digital input and a cleared byte as
        // analog.
        b[20] = 0x80;
        const int timing[] = {0x30, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40};
        for (int i = 0; i < 8; ++i) b[54 + i] = static_cast<int16_t>(timing[i]);
        Descriptor(1, 0xFC, "Bench 19\n   ");
        Descriptor(2, 0xFF, "  SN\xE9\x80 12 \n  ");
        Checksum(0);
        data.Load_Ddc_Data();
    }
    void Descriptor(int d, int tag, const std::string& text) {
        // Descriptors are 18 bytes apart from offset 54, so d = 1 starts at 72 and d = 2 at 90;
        // the tag sits at +3 and the 13 text bytes at +5.
        const int at = 54 + 18 * d;
        data.DdcFileBuffer[at + 3] = static_cast<int16_t>(tag);
        for (size_t k = 0; k < 13; ++k) {
            // Short text is padded with spaces; the cast through uint8_t keeps a byte such as 0xE9
            // at 233 instead of a negative int16_t.
            data.DdcFileBuffer[at + 5 + k] = static_cast<int16_t>(static_cast<uint8_t>(k < text.size() ? text[k] : ' '));
        }
    }
    void Checksum(int first) {
        int sum = 0;
        for (int i = first; i < first + 127; ++i) sum += data.DdcFileBuffer[i];
        // The outer % 256 turns a sum already divisible by 256 into 0 instead of 256, so the 128
        // bytes always total a multiple of 256.
        data.DdcFileBuffer[first + 127] = static_cast<int16_t>((256 - sum % 256) % 256);
    }
};

TEST(DdcDataTest, DecodersShowWhatTheBytesGive) {
    Model m;
    EXPECT_EQ(m.data.Get_Mfg_Name(), "AZA");
    EXPECT_EQ(m.data.Get_Input_Type(), "Digit Signal");
    EXPECT_EQ(m.data.Get_Timing_Detail(), "1280x1024@60Hz  108MHz");
    EXPECT_EQ(m.data.Get_Monitor_Name(), "Bench 19");
    EXPECT_EQ(m.data.Get_Serial_Number(), "SN\u00e9\u20ac 12");  // Windows-1252, cut at the line feed, trimmed
    EXPECT_EQ(m.data.DdcWeek, 25);
    EXPECT_EQ(m.data.DdcYear, 2008);
    EXPECT_TRUE(m.messages.empty());

    m.data.DdcImage[20] = 0x00;
    EXPECT_EQ(m.data.Get_Input_Type(), "Analog Signal");
    m.data.DdcImage[54] = 0xD5;  // a clock of 25.17 MHz over the same totals
    m.data.DdcImage[55] = 0x09;
    // The frame totals stay fixed, so the rate scales with the clock: 108 MHz gives 60 Hz, 25.17
    // MHz about 14 Hz, and 148.5 MHz about 82.5 Hz, shown as 83.
    EXPECT_EQ(m.data.Get_Timing_Detail(), "1280x1024@14Hz  25.17MHz");
    m.data.DdcImage[54] = 0x02;  // 148.5 MHz
    m.data.DdcImage[55] = 0x3A;
    EXPECT_EQ(m.data.Get_Timing_Detail(), "1280x1024@83Hz  148.5MHz");
    // With bytes 56 to 61 zeroed the decoder gives an empty string, not a 0x0 mode.
    for (int i = 56; i < 62; ++i) m.data.DdcImage[i] = 0;
    EXPECT_EQ(m.data.Get_Timing_Detail(), "");

    // The table keeps the last load's descriptors; no 0xFC tag gives no name.
    m.data.DdcFileBuffer[54 + 18 + 3] = 0xFE;
    // The tag change is made in the buffer, so only a reload carries it into the table.
    m.data.Load_Ddc_Data();
    EXPECT_EQ(m.data.Get_Monitor_Name(), "");
}

TEST(DdcDataTest, SerialIsThirtyOneBitsAndWeekAbove53IsReported) {
    Model m;
    // Byte 15 is the top byte of the little-endian serial in 12 to 15; its top bit is dropped, so
    // 0x81 leaves 0x01 << 24 = 16777216.
    m.data.DdcFileBuffer[15] = 0x81;
    m.data.DdcFileBuffer[16] = 54;
    m.data.Load_Ddc_Data();
    EXPECT_EQ(m.data.DdcSerialId, 16777216);
    EXPECT_EQ(m.data.DdcSerialText, "16777216");
    EXPECT_EQ(m.data.DdcImage[15], 0x81);
    EXPECT_EQ(m.messages, std::vector<std::string>{"the Week Data is more than 53"});
}

TEST(DdcDataTest, ChecksumsAreRepairedWithAMessageForEachWrongBlock) {
    Model m;
    // Changing one byte and zeroing the checksum byte makes block 0 wrong; the message reports the
    // old value 0 and the right one.
    m.data.DdcImage[110] = 38;
    m.data.DdcImage[127] = 0;
    const int right = [&] {
        int sum = 0;
        for (int i = 0; i < 127; ++i) sum += m.data.DdcImage[i];
        return (256 - sum % 256) % 256;
    }();
    ASSERT_EQ(right, 0x1A);  // the model's bytes are chosen so
    m.data.Check_Sum_128();
    EXPECT_EQ(m.messages,
              std::vector<std::string>{"DDC Data CheckSum Error,Modify Error Value from0x0 to Right Value 0x1A"});
    EXPECT_EQ(m.data.DdcImage[127], 0x1A);
    // A second check on the repaired block stays silent, so the list still holds one message.
    m.data.Check_Sum_128();
    EXPECT_EQ(m.messages.size(), 1u);

    m.messages.clear();
    // Both blocks are now wrong: block 0's checksum is 0xFF, and block 1 holds only 0x02, so its
    // checksum must be 256 - 2 = 0xFE; block 0 is reported first.
    m.data.DdcImage[127] = 0xFF;
    m.data.DdcImage[128] = 0x02;
    m.data.DdcImage[255] = 0x00;
    m.data.Check_Sum_256();
    EXPECT_EQ(m.messages, (std::vector<std::string>{
                              "DDC Data CheckSum Error,Modify Error Value from0xFF to Right Value 0x1A",
                              "DDC Data CheckSum Error,Modify Error Value from0x0 to Right Value 0xFE"}));
    EXPECT_EQ(m.data.DdcImage[255], 0xFE);
}

TEST(DdcDataTest, EncodersTakeTheBoxesOrRefuseAndChangeNothing) {
    const struct {
        bool (DdcData::*set)(const std::string&);
        const char* text;
        bool taken;
        int byte;
        int value;
    } cases[] = {
        {&DdcData::Set_Week_Data, " 12 ", true, 16, 12},
        {&DdcData::Set_Week_Data, "7th", true, 16, 7},
        {&DdcData::Set_Week_Data, "week", false, 16, 25},
        {&DdcData::Set_Week_Data, "256", false, 16, 25},
        {&DdcData::Set_Year_Data, "2010", true, 17, 20},
        {&DdcData::Set_Year_Data, "1989", false, 17, 18},
        {&DdcData::Set_Year_Data, "2246", false, 17, 18},
        {&DdcData::Set_Year_Data, "", false, 17, 18},
        {&DdcData::Set_Serial_ID, "2147483647", true, 15, 0x7F},
        {&DdcData::Set_Serial_ID, "2147483648", false, 15, 0},
        {&DdcData::Set_Serial_ID, "x1", false, 15, 0},
    };
    // Years are stored as year minus 1990: 2010 gives 20, while 1989 would give -1 and 2246 would
    // give 256, so both are refused and the byte keeps 18. "7th" is taken by its leading digits.
    for (const auto& c : cases) {
        Model m;
        // A snapshot of the image, used to prove that a refused input changes nothing.
        const auto before = m.data.DdcImage;
        EXPECT_EQ((m.data.*c.set)(c.text), c.taken) << c.text;
        EXPECT_EQ(m.data.DdcImage[static_cast<size_t>(c.byte)], c.value) << c.text;
        if (!c.taken) {
            EXPECT_EQ(m.data.DdcImage, before) << c.text;
        }
        // A new week or year leaves the old checksum wrong: it is reported and repaired.
        EXPECT_EQ(m.messages.size(), c.taken && c.byte != 15 ? 1u : 0u) << c.text;
    }
    Model m;
    // 305419896 is 0x12345678; the spaces are trimmed, and the bytes land low byte first in 12 to
    // 15.
    EXPECT_TRUE(m.data.Set_Serial_ID(" 305419896 "));
    EXPECT_EQ(m.data.DdcSerialText, "305419896");
    EXPECT_EQ(m.data.DdcImage[12], 0x78);
    EXPECT_EQ(m.data.DdcImage[13], 0x56);
    EXPECT_EQ(m.data.DdcImage[14], 0x34);
    EXPECT_EQ(m.data.DdcImage[15], 0x12);
}

TEST(DdcDataTest, ScanCodeBecomesASerialDescriptorWithYearAndWeek) {
    Model m;
    // In a 15-character code the year digit is at index 3 and the week at 4 and 5, and the
    // descriptor text is the 13 characters after the first two.
    m.data.Params.ScanCodeLength = 15;
    EXPECT_EQ(m.data.Scan_Code_To_Serial(" XYA825BCDEFGHIJ "), "XYA825BCDEFGHIJ");
    EXPECT_EQ(m.data.DdcYear, 2008);
    EXPECT_EQ(m.data.DdcImage[17], 18);
    EXPECT_EQ(m.data.DdcWeek, 25);
    // The serial descriptor goes into the default slot 1 at 72, with tag 0xFF at +3 and the text
    // from +5.
    const int expected[] = {0, 0, 0, 0xFF, 0, 'A', '8', '2', '5', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    for (int k = 0; k < 18; ++k) EXPECT_EQ(m.data.DdcImage[72 + k], expected[k]) << k;
    m.data.Check_Sum_128();
    EXPECT_TRUE(m.messages.empty());  // the checksum was set quietly

    const struct {
        int16_t length;
        int16_t slot;
        const char* code;
        bool taken;
        int at;
    } cases[] = {
        {15, 1, "XYA825BCDEFGHI", false, 0},   // one short
        {12, 1, "A825BCDEFGHI", false, 0},     // shorter than 13
        {15, 1, "XYAB25BCDEFGHIJ", false, 0},  // a letter where the year is
        {15, 0, "XYA825BCDEFGHIJ", true, 54},
        {15, 3, "XYA825BCDEFGHIJ", true, 108},
        {15, 7, "XYA825BCDEFGHIJ", true, 72},  // outside 0 to 3: slot 1
    };
    // DdcTypeIndex places the descriptor at 54 + 18 * slot: slot 0 gives 54 and slot 3 gives 108,
    // while 7, outside 0 to 3, falls back to slot 1 at 72.
    for (const auto& c : cases) {
        Model fresh;
        fresh.data.Params.ScanCodeLength = c.length;
        fresh.data.Params.DdcTypeIndex = c.slot;
        const auto before = fresh.data.DdcImage;
        const auto result = fresh.data.Scan_Code_To_Serial(c.code);
        EXPECT_EQ(result.has_value(), c.taken) << c.code;
        if (c.taken) {
            EXPECT_EQ(fresh.data.DdcImage[static_cast<size_t>(c.at + 3)], 0xFF) << c.code;
            EXPECT_EQ(fresh.data.DdcImage[static_cast<size_t>(c.at + 5)], 'A') << c.code;
        } else {
            EXPECT_EQ(fresh.data.DdcImage, before) << c.code;
            // Every refusal raises this one message and leaves the image untouched.
            EXPECT_EQ(fresh.messages, std::vector<std::string>{"ZPR ID Input Error"});
        }
    }
}

}  // namespace
}  // namespace probe
