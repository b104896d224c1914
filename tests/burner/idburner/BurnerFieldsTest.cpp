// The burner's field model: every encoder's accepted bytes and refusals with
// their titles, the box texts after an open, the serial advance, and the
// checks, corrections and approval record of an opened file.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "burner/idburner/BurnerFields.h"
#include "burner/idburner/BurnerFile.h"

namespace idburner {
namespace {

// Sums the first 128 bytes modulo 256; 0 means the checksum byte balances the other 127.
int Sum128(const BurnImage& image) { return std::accumulate(image.begin(), image.begin() + 128, 0) % 256; }

// A base block with a name "ABC" in descriptor 2 and a text serial in
// descriptor 4, checksum set.
std::vector<uint8_t> GoodEdid() {
    // Descriptor 2 starts at byte 72, with its tag 0xFC at 75 and its 13 text bytes at 77 to 89.
    // Descriptor 4 starts at 108, with tag 0xFF at 111 and text from 113.
    std::vector<uint8_t> file(128, 0);
    const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), file.begin());
    // 0x04 0x43 are the "ABC" manufacturer bytes; byte 12 is the low byte of the numeric serial.
    file[8] = 0x04;
    file[9] = 0x43;
    file[12] = 0x29;
    const std::string name = "ABC\n         ";
    file[75] = 0xFC;
    std::copy(name.begin(), name.end(), file.begin() + 77);
    file[111] = 0xFF;
    const std::string serial = "SN0099\n      ";
    std::copy(serial.begin(), serial.end(), file.begin() + 113);
    // CheckSumFromTo takes a start and a count, here bytes 0 to 126, with its result stored in
    // byte 127; the later call with 128 and 31 stores its result right after bytes 128 to 158.
    file[127] = CheckSumFromTo(file, 0, 127);
    return file;
}

TEST(BurnerFields, EncodersWriteTheirBytesOrRefuseWithTextAndTitle) {
    struct Case {
        std::string field, text;
        std::vector<std::pair<int, uint8_t>> bytes;  // expected when accepted
        std::string refusal, title;
    };
    // A case with no refusal must be accepted and set the listed bytes: "1a2b" puts 0x2B at 10 and
    // 0x1A at 11, and " 7.9 " is trimmed and cut to week 7. Year 2050.6 stores 2050-1990 = 60, and
    // 16909060 is 0x01020304, stored low byte first.
    const Case cases[] = {
        {"Mcode", "abc", {{8, 0x04}, {9, 0x43}}, "", ""},
        {"Mcode", "SAM", {{8, 0x4C}, {9, 0x2D}}, "", ""},
        {"Mcode", "XYZ", {{8, 0x63}, {9, 0x3A}}, "", ""},
        {"Mcode", "A_Z", {{8, 0x07}, {9, 0xFA}}, "", ""},
        {"Mcode", "AB", {}, "制造商代号必须为3位！", "错误提示"},
        {"Mcode", "A1B", {}, "制造商代号只能为大写字母！", "错误提示"},
        {"Pcode", "1a2b", {{10, 0x2B}, {11, 0x1A}}, "", ""},
        {"Pcode", "12G4", {}, "产品代号只能为四位16进制数！", "错误提示"},
        {"Pcode", "12A", {}, "产品代号只能为四位16进制数！", "错误提"},
        {"Mweek", "53", {{16, 53}}, "", ""},
        {"Mweek", " 7.9 ", {{16, 7}}, "", ""},
        {"Mweek", "54", {}, "星期必须为1-53的数字！", "错误提示"},
        {"Mweek", "0", {}, "星期必须为1-53的数字！", "错误提示"},
        {"Mweek", "1e1", {}, "星期必须为1-53的数字！", "错误提示"},
        {"Myear", "2050.6", {{17, 60}}, "", ""},
        {"Myear", "1989", {}, "年份必须为1990-2050的数字", "错误提示"},
        {"Myear", "abcd", {}, "年份必须为1990-2050的数字！", "错误提示"},
        {"Myear", "&H7D0", {}, "年份必须为1990-2050的数字！", "错误提示"},
        {"Psn#", "4294967295", {{12, 0xFF}, {13, 0xFF}, {14, 0xFF}, {15, 0xFF}}, "", ""},
        {"Psn#", "16909060", {{12, 0x04}, {13, 0x03}, {14, 0x02}, {15, 0x01}}, "", ""},
        {"Psn#", "0", {}, "序列号只能为1-4294967295的数字！", "错误提示"},
        {"Psn#", "12.5", {}, "序列号只能为1-4294967295的数字！", "错误提示"},
        {"Psn#", "4294967296", {}, "序列号只能为1-4294967295的数字！", "错误提示"},
        {"Pname", "ABC", {{95, 'A'}, {97, 'C'}, {98, 0x0A}, {99, 0x20}, {107, 0x20}}, "", ""},
        {"Pname", "ABCDEFGHIJKLM", {{107, 'M'}, {108, 0}}, "", ""},
        {"Pname", "", {{95, 0x0A}, {107, 0x20}}, "", ""},
        {"Pname", "显示器", {}, "显示器名只能为1-13位ASCII值！", "错误提示"},
        {"Pname", "A\x80", {}, "显示器名只能为1-13位ASCII值！", "错误提示"},
        {"PsnA", "SN01", {{95, 'S'}, {98, '1'}, {99, 0x0A}}, "", ""},
        {"PsnA", "序列", {}, "序列号只能为1-13位ASCII值！", "错误提示"},
    };
    for (const auto& c : cases) {
        BurnImage image{};
        // A nonzero byte 0 makes the checksum wrong from the start, so a zero Sum128 after an
        // accepted edit shows the encoder rewrote it.
        image[0] = 0x5A;
        const BurnImage before = image;
        FieldResult result;
        if (c.field == "Mcode") result = UpdateMcode(image, c.text);
        if (c.field == "Pcode") result = UpdatePcode(image, c.text);
        if (c.field == "Mweek") result = UpdateMweek(image, c.text);
        if (c.field == "Myear") result = UpdateMyear(image, c.text);
        // Names and text serials go at the given offset 95 and fill 13 bytes, up to 107. Shorter
        // text ends in 0x0A and blanks, while 13 characters fill the field with no line break and
        // leave byte 108 alone.
        if (c.field == "Pname") result = UpdatePname(image, 95, c.text);
        if (c.field == "Psn#") result = UpdatePsn(image, SerialKind::Numeric, 95, c.text);
        if (c.field == "PsnA") result = UpdatePsn(image, SerialKind::Ascii, 95, c.text);
        const std::string label = c.field + " " + c.text;
        if (c.refusal.empty()) {
            // An empty result means accepted; the refusal text is streamed only when this
            // expectation fails.
            EXPECT_FALSE(result) << label << ": " << result->text;
            for (const auto& [at, value] : c.bytes) EXPECT_EQ(image[static_cast<size_t>(at)], value) << label << " @" << at;
            EXPECT_EQ(Sum128(image), 0) << label;
        } else {
            // A refused edit must return exactly this text and title and leave every byte, the
            // checksum included, as it was.
            EXPECT_EQ(result, (Refusal{c.refusal, c.title})) << label;
            EXPECT_EQ(image, before) << label;
        }
    }
    std::string shown;
    BurnImage image{};
    // The optional out-parameter gets the text as the box should show it, here the hex in upper
    // case.
    UpdatePcode(image, "1a2b", &shown);
    EXPECT_EQ(shown, "1A2B");
    EXPECT_FALSE(UpdatePsn(image, SerialKind::None, 95, "junk")) << "no kind: only the checksum";
}

// Bytes 0x0B and 0xA0 read low byte first give "A00B", and year byte 30 gives 1990+30. Serial
// bytes 0x29, 0, 0, 0x01 make 0x01000029 = 16777257, and DescriptorText stops at the 0x0A.
TEST(BurnerFields, BoxTextsOfAnImage) {
    BurnImage image{};
    image[8] = 0x4C;
    image[9] = 0x2D;
    image[10] = 0x0B;
    image[11] = 0xA0;
    image[12] = 0x29;
    image[15] = 0x01;
    image[16] = 12;
    image[17] = 30;
    const std::string name = "BENCH\n       ";
    std::copy(name.begin(), name.end(), image.begin() + 77);
    EXPECT_EQ(McodeText(image), "SAM");
    EXPECT_EQ(PcodeText(image), "A00B");
    EXPECT_EQ(MweekText(image), "12");
    EXPECT_EQ(MyearText(image), "2020");
    EXPECT_EQ(DescriptorText(image, 77), "BENCH");
    EXPECT_EQ(NumericSerialText(image), "16777257");
}

TEST(BurnerFields, SerialAdvance) {
    struct Case {
        SerialKind kind;
        std::string text;
        std::optional<std::string> next;
    };
    // An ASCII serial advances its trailing digit run, keeping the run's width, and wraps to 1
    // rather than 0, as "X9" and "SN999" show. Text without digits and the kind None give no next
    // value, and the numeric maximum wraps to 1.
    const Case cases[] = {
        {SerialKind::Ascii, "AB12", "AB13"},    {SerialKind::Ascii, "X9", "X1"},
        {SerialKind::Ascii, "ABC", std::nullopt}, {SerialKind::Ascii, "SN0099", "SN0100"},
        {SerialKind::Ascii, "SN999", "SN001"},  {SerialKind::Numeric, "41", "42"},
        {SerialKind::Numeric, "4294967295", "1"}, {SerialKind::None, "41", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AdvanceSerial(c.kind, c.text), c.next) << c.text;
}

TEST(BurnerFile, ACorrectFileOpensWithoutFindings) {
    const auto opened = OpenEdidFile(GoodEdid());
    EXPECT_EQ(opened.seriousErrors, "");
    EXPECT_EQ(opened.warnings, "");
    EXPECT_TRUE(opened.fieldsValid);
    // label10 names the descriptor where the monitor name was found.
    EXPECT_EQ(opened.label10, "Description#2");
    EXPECT_EQ(opened.nameOffset, 77);
    EXPECT_TRUE(opened.asciiSerial);
    EXPECT_EQ(opened.serialOffset, 113);
    EXPECT_EQ(opened.burnLength, 128);
    EXPECT_FALSE(opened.hasBlock2);
    EXPECT_FALSE(opened.approved);
    EXPECT_EQ(std::vector<uint8_t>(opened.image.begin(), opened.image.begin() + 128), GoodEdid());
}

TEST(BurnerFile, FindingsAndCorrections) {
    auto noName = GoodEdid();
    noName[75] = 0xFE;
    auto badName = GoodEdid();
    badName[81] = 'X';  // "ABC", 0x0A, then a letter
    auto longName = GoodEdid();
    for (int i = 77; i < 90; ++i) longName[static_cast<size_t>(i)] = 'N';
    auto zeroSerial = GoodEdid();
    zeroSerial[111] = 0xFE;
    zeroSerial[12] = 0;
    auto flagWithoutBlock = GoodEdid();
    flagWithoutBlock[126] = 1;
    auto block2WithoutFlag = GoodEdid();
    block2WithoutFlag.resize(256, 0);
    auto badHeader = GoodEdid();
    badHeader[0] = 1;
    auto badBlock2 = block2WithoutFlag;
    badBlock2[126] = 1;
    badBlock2[127] = CheckSumFromTo(badBlock2, 0, 127);
    badBlock2[200] = 7;
    // Checksums are recomputed for the variants changed in the first block, so each one shows only
    // its intended finding; badBlock2's byte 200 is changed after its block-1 checksum was set.
    for (auto* file : {&noName, &badName, &longName, &zeroSerial, &flagWithoutBlock, &badHeader}) {
        (*file)[127] = CheckSumFromTo(*file, 0, 127);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::string warnings;
    };
    // The zero serial gives two findings in order: the serial is set to 1, and then the block-1
    // checksum, valid in the file, is reported and corrected.
    const Case cases[] = {
        {"no name", noName, "★  无显示器名！\r\n"},
        {"bad name", badName, "★  显示器名格式有问题！\r\n"},
        {"13 letters", longName, ""},
        {"zero serial", zeroSerial, "★  数值型序列号值不能为0！自动改为1\r\n★  EDID Block1 CheckSum错！自动校正！\r\n"},
        {"flag", flagWithoutBlock, "★  EDID有Block2却无扩展标识！\r\n"},
        {"no flag", block2WithoutFlag, "★  EDID有Block2却无扩展标识！\r\n"},
        {"header", badHeader, "★  EDID头不对！\r\n"},
        {"block 2", badBlock2, "★  EDID Block2 CheckSum错！自动校正！\r\n"},
    };
    for (const auto& c : cases) {
        const auto opened = OpenEdidFile(c.file);
        EXPECT_EQ(opened.warnings, c.warnings) << c.name;
        EXPECT_EQ(Sum128(opened.image), 0) << c.name;
    }
    // Byte 200 set to 7 leaves the second block summing to 7, so the corrected checksum is 256-7 =
    // 249 = 0xF9.
    EXPECT_EQ(OpenEdidFile(badBlock2).image[255], 0xF9);
    const auto zero = OpenEdidFile(zeroSerial);
    EXPECT_EQ(NumericSerialText(zero.image), "1");
    EXPECT_FALSE(zero.asciiSerial);
    const auto unnamed = OpenEdidFile(noName);
    EXPECT_FALSE(unnamed.hasMonitorName);
    EXPECT_EQ(unnamed.label10, "");
}

TEST(BurnerFile, OddSizesLoadRaw) {
    struct Case {
        size_t size;
        int burnLength;
        bool accepted;
    };
    // 288 = 256+32 and 160 = 128+32 are accepted, with burn lengths 256 and 128; 300 and 100 are
    // refused, burning 256 and all 100 bytes.
    for (const auto& c : {Case{300, 256, false}, Case{100, 100, false}, Case{288, 256, true}, Case{160, 128, true}}) {
        auto file = GoodEdid();
        file.resize(c.size, 0x33);
        const auto opened = OpenEdidFile(file);
        EXPECT_EQ(opened.burnLength, c.burnLength) << c.size;
        EXPECT_EQ(opened.fieldsValid, c.accepted) << c.size;
        EXPECT_EQ(opened.seriousErrors, c.accepted ? "" : "★  文件大小不对！\r\n") << c.size;
        // The image copies the file up to burnLength and is zero beyond it.
        EXPECT_EQ(opened.image[static_cast<size_t>(c.burnLength - 1)], opened.bytes[static_cast<size_t>(c.burnLength - 1)]);
        if (c.burnLength < 256) {
            EXPECT_EQ(opened.image[static_cast<size_t>(c.burnLength)], 0) << c.size;
        }
    }
}

TEST(BurnerFile, TheApprovalRecordHoldsOnlyForTheCorrectedChecksums) {
    auto file = GoodEdid();
    const std::string text = "OK 2024\n";
    // The 32-byte record after the block holds text ending in a line break, a copy of each block
    // checksum, and last a checksum over its first 31 bytes.
    file.resize(160, 0);
    std::copy(text.begin(), text.end(), file.begin() + 128);
    file[158] = file[127];
    file[159] = CheckSumFromTo(file, 128, 31);
    auto opened = OpenEdidFile(file);
    EXPECT_TRUE(opened.approved);
    // approvalText holds the record's text without its line break.
    EXPECT_EQ(opened.approvalText, "OK 2024");

    auto changed = file;
    changed[20] ^= 1;  // the checksum is corrected on open, the record's copy no longer matches
    opened = OpenEdidFile(changed);
    EXPECT_FALSE(opened.approved);

    auto two = GoodEdid();
    two[126] = 1;
    two[127] = CheckSumFromTo(two, 0, 127);
    two.resize(256, 0);
    // The second block gets one nonzero byte and its checksum at 255. Its record at 256 to 287
    // copies the block-2 checksum at 285 and the block-1 checksum at 286.
    two[128] = 0x02;
    two[255] = CheckSumFromTo(two, 128, 127);
    two.resize(288, 0);
    std::copy(text.begin(), text.end(), two.begin() + 256);
    two[285] = two[255];
    two[286] = two[127];
    two[287] = CheckSumFromTo(two, 256, 31);
    opened = OpenEdidFile(two);
    // The flag and the second block agree, and both checksums hold, so the file opens without
    // warnings.
    EXPECT_EQ(opened.warnings, "");
    EXPECT_TRUE(opened.approved);
    EXPECT_EQ(opened.burnLength, 256);
    // Changing the copy of the block-2 checksum is enough to withdraw approval.
    two[285] ^= 1;
    EXPECT_FALSE(OpenEdidFile(two).approved);
}

}  // namespace
}  // namespace idburner
