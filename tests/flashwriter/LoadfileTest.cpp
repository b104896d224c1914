// The image loaders, the bank pair, security.cod and the hex-text helpers.

#include <gtest/gtest.h>

#include <utility>

#include "flashwriter/HexText.h"
#include "flashwriter/SecurityFile.h"
#include "tests/flashwriter/FlashPenBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/TempFolder.h"

namespace {

using flashwriter_test::FlashPenBench;
using testing_support::WriteBytes;

// One data record with its checksum and CR LF.
std::string Record(unsigned address, const std::vector<uint8_t>& data) {
    // The checksum sum starts with the byte count and both address bytes; record type 00 adds
    // nothing, so only the data bytes are added after this.
    unsigned sum = static_cast<unsigned>(data.size() + (address >> 8) + (address & 0xFF));
    std::string text = ":" + testing_support::UpperHex(static_cast<unsigned>(data.size()), 2) +
                       testing_support::UpperHex(address, 4) + "00";
    for (uint8_t b : data) {
        text += testing_support::UpperHex(b, 2);
        sum += b;
    }
    // The checksum is the two's complement of the sum's low byte, so Record(0, {1, 2, 3}) sums 3 +
    // 1 + 2 + 3 = 9 and ends in F7. The outer mask turns 0x100 into 00 when the low byte is
    // already zero.
    return text + testing_support::UpperHex((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
}

// Each value is cast to char, so values above 127 such as 0x94 reach the file as that single byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

struct LoadfileTest : ::testing::Test {
    // Writing the same name again overwrites the earlier file, which several tests rely on when
    // they reuse a name.
    std::filesystem::path File(const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        WriteBytes(path, bytes);
        return path;
    }
    // The PLQ values a refused load must leave alone.
    void Mark() {
        // These sentinels differ from the 0xFF that a load starts from, so any partial write by a
        // refused load shows up in ExpectMarked.
        pen.ImageBuf.Data.fill(0x11);
        pen.ImageMax = 0x1234;
        pen.SwCrc = 0x5678;
        pen.ImageSum = 0x9ABC;
    }
    void ExpectMarked() {
        EXPECT_EQ(pen.ImageBuf.Data[0], 0x11);
        EXPECT_EQ(pen.ImageBuf.Data[0x20], 0x11);
        EXPECT_EQ(pen.ImageMax, 0x1234);
        EXPECT_EQ(pen.SwCrc, 0x5678);
        EXPECT_EQ(pen.ImageSum, 0x9ABC);
    }

    testing_support::TempFolder folder;
    FlashPenBench bench;
    // These references bind to members of bench, so bench must stay declared before them; members
    // are initialised in declaration order.
    flashwriter::FlashPen& pen = *bench.pen;
    flashwriter::Loadfile& load = bench.loadfile;
    flashwriter_test::RecordedNotices& notices = bench.notices;
};

TEST_F(LoadfileTest, RawFiles) {
    Mark();
    load.LoadBinFile(File("three.bin", Bytes({1, 2, 3})), notices);
    // ImageMax is the highest index written: three bytes give 2.
    EXPECT_EQ(pen.ImageMax, 2);
    EXPECT_EQ(pen.ImageBuf.Data[0], 1);
    EXPECT_EQ(pen.ImageBuf.Data[2], 3);
    EXPECT_EQ(pen.ImageBuf.Data[3], 0xFF);
    EXPECT_EQ(pen.ImageBuf.Data[4], 0xFF) << "a PLQ load starts from 0xFF";

    // The KSX7310 buffer keeps what the file does not write.
    pen.KsxImageBuf.Data.fill(0x22);
    load.LoadBinFile7310(File("three.bin", Bytes({1, 2, 3})), notices);
    EXPECT_EQ(pen.KsxImageMax, 2);
    EXPECT_EQ(pen.KsxImageBuf.Data[3], 0xFF);
    // The KSX7310 loader leaves 0xFF at index 3, just past the file, while index 4 keeps the 0x22
    // fill.
    EXPECT_EQ(pen.KsxImageBuf.Data[4], 0x22);

    // Exactly 65536 bytes fills the image and is accepted; the 65537-byte file below is refused.
    load.LoadBinFile(File("full.bin", std::string(65536, '\x5A')), notices);
    EXPECT_EQ(pen.ImageMax, 0xFFFF);
    EXPECT_EQ(pen.ImageBuf.Data[0xFFFF], 0x5A);

    // An empty file is no error. ImageMax drops to -1, meaning no byte was written, and no message
    // is given, unlike a missing file.
    load.LoadBinFile(File("empty.bin", ""), notices);
    EXPECT_EQ(pen.ImageMax, -1);
    EXPECT_EQ(pen.ImageBuf.Data[0], 0xFF);
    EXPECT_TRUE(notices.messages.empty());
}

// The raw loader takes what the name's extension gave it: a file too large
// for an image is told so, and HEX text (of a full image or a small one) is
// told to be HEX text, never loaded as its characters.
TEST_F(LoadfileTest, RefusedRawFilesChangeNothing) {
    Mark();
    // This is well-formed HEX text for a whole image. It is written under .bin names so that the
    // content, not the extension, triggers the refusal.
    const std::string fullHex = testing_support::IntelHexOf(std::vector<uint8_t>(65536, 0x5A));
    const auto notRaw = [](const std::filesystem::path& path) {
        return "Not a raw binary image: " + path.string() +
               " is Intel HEX text, and its extension chose the raw loader. Load it under a name ending in .hex "
               "(.H00 and .H01 for a PLQ840M pair).";
    };
    const auto big = File("big.bin", std::string(65537, '\0'));
    const auto hex64k = File("full.bin", fullHex);
    const auto smallHex = File("small.bin", Record(0, {1, 2, 3}) + ":00000001FF\n");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {big, "Image larger than 64 KB: " + big.string()},
        {hex64k, notRaw(hex64k)},
        {smallHex, notRaw(smallHex)},
    };
    // Messages are cleared for each case, so each case must give exactly one message while Mark's
    // values survive.
    for (const auto& [path, message] : cases) {
        notices.messages.clear();
        load.LoadBinFile(path, notices);
        ExpectMarked();
        EXPECT_EQ(notices.messages, std::vector<std::string>{message});
    }
    // A pair named for the raw loader, with HEX text in it.
    File("pair.B01", fullHex);
    const auto pair = File("pair.B00", fullHex);
    pen.Bank0Max = 7;
    notices.messages.clear();
    EXPECT_FALSE(load.LoadBankPair(pair, notices));
    EXPECT_EQ(pen.Bank0Max, 7);
    EXPECT_EQ(notices.messages, std::vector<std::string>{notRaw(pair)});

    notices.messages.clear();
    const auto missing = folder / "missing.bin";
    load.LoadBinFile(missing, notices);
    load.LoadBinFile7310(missing, notices);
    ExpectMarked();
    // Two missing files give four beeps, two for each failure.
    EXPECT_EQ(notices.beeps, 4);
    EXPECT_EQ(notices.messages, std::vector<std::string>(2, "path or file name error!!!"));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing file is not created";
}

TEST_F(LoadfileTest, HexRangesAndCheckValues) {
    Mark();
    // 0x0000-0x00FF of 0x01 and 0x0200-0x02FF of 0x02, in 16-byte records.
    std::string text;
    // The loop skips 0x100-0x1FF, so that gap keeps the 0xFF fill and still lies below ImageMax.
    for (unsigned at = 0; at < 0x300; at += 16) {
        if (at >= 0x100 && at < 0x200) continue;
        text += Record(at, std::vector<uint8_t>(16, at < 0x100 ? 0x01 : 0x02));
    }
    load.LoadHexFile(File("two.hex", text), notices);
    EXPECT_TRUE(notices.lines.empty());
    EXPECT_EQ(pen.ImageMax, 0x2FF);
    EXPECT_EQ(pen.ImageBuf.Data[0xFF], 0x01);
    EXPECT_EQ(pen.ImageBuf.Data[0x100], 0xFF);
    EXPECT_EQ(pen.ImageBuf.Data[0x1FF], 0xFF);
    EXPECT_EQ(pen.ImageBuf.Data[0x200], 0x02);
    // The gap counts as 0xFF bytes: 256 + 65280 + 512 = 66048, and 66048 mod 0x10000 = 0x200.
    uint32_t sum = 256 * 1 + 256 * 0xFF + 256 * 2;
    EXPECT_EQ(pen.ImageSum, sum % 0x10000);

    // The expected CRCs are fixed reference values; the all-zero single-byte file shows that the
    // CRC of zero data is not zero.
    load.LoadHexFile(File("check.hex", ":090000003132333435363738391A\r\n:00000001FF\r\n"), notices);
    EXPECT_EQ(pen.ImageMax, 8);
    EXPECT_EQ(pen.SwCrc, 0xAEE7);
    load.LoadHexFile(File("zero.hex", ":0100000000FF\n"), notices);
    EXPECT_EQ(pen.SwCrc, 0xFD02);
}

TEST_F(LoadfileTest, HexLinesThatLoad) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> printed;
    };
    // This record holds four bytes at 0x0010, so every case must end with ImageMax 0x13 and leave
    // 0x20 at 0xFF.
    const std::string record = ":0400100001020304E2";
    const std::vector<Case> cases = {
        {"CR LF", record + "\r\n:00000001FF\r\n", {}},
        {"LF only", record + "\n:00000001FF\n", {}},
        {"no final line end", record + "\r\n:00000001FF", {}},
        {"no end record", record + "\r\n", {}},
        {"lower case", ":0400100001020304e2\r\n", {}},
        {"blank lines", "\r\n" + record + "\r\n \r\n:00000001FF\r\n\r\n", {}},
        {"start and zero address records", ":020000040000FA\r\n:0400000500000000F7\r\n:020000020000FC\r\n" + record +
                                               "\r\n:0400000300000000F9\r\n",
         {}},
        {"records after the end", record + "\r\n:00000001FF\r\n:0400200009090909B8\r\n", {}},
    };
    // Mark runs again for each case, so ImageMax 0x13 must come from this load and not from a
    // previous one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        notices.lines.clear();
        load.LoadHexFile(File("case.hex", c.text), notices);
        EXPECT_EQ(notices.lines, c.printed);
        EXPECT_TRUE(notices.messages.empty());
        EXPECT_EQ(pen.ImageMax, 0x13);
        EXPECT_EQ(pen.ImageBuf.Data[0x10], 0x01);
        EXPECT_EQ(pen.ImageBuf.Data[0x13], 0x04);
        EXPECT_EQ(pen.ImageBuf.Data[0x20], 0xFF);
    }
}

TEST_F(LoadfileTest, HexFilesThatAreRefused) {
    struct Case {
        std::string second;
        std::string reason;
        bool printed;  // an "error!!!" line too
    };
    const std::vector<Case> cases = {
        {"0400100001020304E2", "the line does not start with ':'", true},
        {":0400100001020304E3", "bad checksum", true},
        {":04001000010203", "record cut short", false},
        {":04001000010G0304E2", "'G' is not a hex digit", false},
        {":0400100001020304E2 x", "characters after the checksum", false},
        {":020000040001F9", "address record 04 with a non-zero address", false},
        {":020000021000EC", "address record 02 with a non-zero address", false},
        {":0400100601020304DC", "record type 06 is not allowed", false},
        {":04FFFE0001020304F5", "data past address 0xFFFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Mark();
        notices.messages.clear();
        notices.lines.clear();
        const auto path = File("bad.hex", ":0100000055AA\r\n" + c.second + "\r\n:00000001FF\r\n");
        EXPECT_FALSE(load.LoadHexFile(path, notices));
        ExpectMarked();
        EXPECT_EQ(notices.messages,
                  std::vector<std::string>{"HEX file error in line 2 of " + path.string() + ": " + c.reason});
        EXPECT_EQ(notices.lines, c.printed ? std::vector<std::string>{"error!!!"} : std::vector<std::string>{});
    }
    // The KSX7310 HEX loader keeps its buffer and maximum on a refused file, just as the PLQ
    // loader does.
    pen.KsxImageBuf.Data.fill(0x22);
    pen.KsxImageMax = 7;
    load.LoadHexFile7310(File("bad.hex", ":0400100601020304DC\r\n"), notices);
    EXPECT_EQ(pen.KsxImageBuf.Data[0x10], 0x22);
    EXPECT_EQ(pen.KsxImageMax, 7);
}

TEST_F(LoadfileTest, MissingOrEmptyHexFile) {
    Mark();
    load.LoadHexFile(folder / "none.hex", notices);
    // An empty HEX file counts as a path error, whereas an empty raw file loads as no bytes.
    load.LoadHexFile7310(File("empty.hex", ""), notices);
    ExpectMarked();
    EXPECT_EQ(notices.beeps, 4);
    EXPECT_EQ(notices.messages, std::vector<std::string>(2, "path or file name error!!!"));
}

TEST_F(LoadfileTest, ObjcopyHexEqualsItsBinary) {
    const std::filesystem::path fixtures = FLASHWRITER_FIXTURES;
    load.LoadHexFile7310(fixtures / "pattern.hex", notices);
    const auto fromHex = pen.KsxImageBuf.Data;
    const int32_t hexMax = pen.KsxImageMax;
    // The KSX7310 raw loader keeps bytes the file does not write, so this refill gives both loads
    // the same starting point; 599 means 600 bytes.
    pen.KsxImageBuf.Data.fill(0xFF);
    load.LoadBinFile7310(fixtures / "pattern.bin", notices);
    EXPECT_EQ(hexMax, 599);
    EXPECT_EQ(pen.KsxImageMax, 599);
    EXPECT_EQ(fromHex, pen.KsxImageBuf.Data);
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(LoadfileTest, BankPair) {
    // Bank 0 holds i mod 256, so index 0x1234 reads 0x34; bank 1 holds i * 3 mod 256, so index
    // 0x10 reads 0x30.
    std::vector<uint8_t> bank0(0x8000), bank1(0x4000);
    for (size_t i = 0; i < bank0.size(); ++i) bank0[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < bank1.size(); ++i) bank1[i] = static_cast<uint8_t>(i * 3);
    const auto first = File("code.H00", testing_support::IntelHexOf(bank0));
    File("code.H01", testing_support::IntelHexOf(bank1));
    load.LoadBankPair(first, notices);
    EXPECT_EQ(pen.Bank0Max, 0x7FFF);
    EXPECT_EQ(pen.Bank1Max, 0x3FFF);
    // After a pair load, ImageMax equals Bank1Max, while ImageBuf itself is not written.
    EXPECT_EQ(pen.ImageMax, 0x3FFF);
    EXPECT_EQ(pen.Bank0Buf.Data[0x1234], 0x34);
    EXPECT_EQ(pen.Bank1Buf.Data[0x10], 0x30);
    EXPECT_EQ(pen.ImageBuf.Data[0x10], 0xFF);
    EXPECT_EQ(pen.ImageBuf.Data[0x7FFF], 0xFF);

    // The sum and CRC run over bank 0, then bank 1.
    const uint16_t crc = pen.SwCrc;
    // This rebuilds the pair as one image, bank 1 placed at 0x8000. The highest index is 0x8000 +
    // 0x4000 - 1 = 0xBFFF, and the CRC over it must match the one the pair load computed.
    pen.ImageBuf.Data.fill(0xFF);
    std::copy(bank0.begin(), bank0.end(), pen.ImageBuf.Data.begin());
    std::copy(bank1.begin(), bank1.end(), pen.ImageBuf.Data.begin() + 0x8000);
    bench.tongxun.CrcImage(0xBFFF);
    EXPECT_EQ(crc, pen.SwCrc);

    // Raw pair names; a missing partner loads nothing.
    const auto raw = File("code.B00", std::string(16, '\x01'));
    File("code.B01", std::string(8, '\x02'));
    load.LoadBankPair(raw, notices);
    EXPECT_EQ(pen.Bank0Max, 15);
    EXPECT_EQ(pen.Bank1Max, 7);
    EXPECT_EQ(pen.Bank1Buf.Data[7], 0x02);
    // lone.B01 does not exist, so the banks keep the previous pair and one path message is given.
    load.LoadBankPair(File("lone.B00", std::string(4, '\x03')), notices);
    EXPECT_EQ(pen.Bank0Max, 15);
    EXPECT_EQ(pen.Bank0Buf.Data[0], 0x01);
    EXPECT_EQ(notices.messages, std::vector<std::string>{"path or file name error!!!"});
}

TEST_F(LoadfileTest, SecurityFileIsReadToTenBytes) {
    pen.SecurityCode.fill(0x33);
    // Six bytes fill indices 0-5, index 6 reads 0, and index 7 keeps the 0x33 fill.
    EXPECT_TRUE(flashwriter::fileop::ReadSecurityFile(File("security.cod", Bytes({0x94, 3, 0x5A, 1, 2, 3})), pen));
    EXPECT_EQ(pen.SecurityCode[0], 0x94);
    EXPECT_EQ(pen.SecurityCode[5], 3);
    EXPECT_EQ(pen.SecurityCode[6], 0);
    EXPECT_EQ(pen.SecurityCode[7], 0x33);
    // A 12-byte file sets index 9 and leaves index 10 at 0.
    flashwriter::fileop::ReadSecurityFile(File("long.cod", std::string(12, '\x07')), pen);
    EXPECT_EQ(pen.SecurityCode[9], 7);
    EXPECT_EQ(pen.SecurityCode[10], 0);
}

TEST(HexTextTest, DigitsBytesAndWords) {
    using namespace flashwriter;
    // HexToByte accepts lower case and rewrites its argument in upper case. HexDigitToDec and
    // HexToWord refuse lower case, and HexToWord skips surrounding spaces.
    std::string text = "a5";
    EXPECT_EQ(module1::HexToByte(text), 0xA5);
    EXPECT_EQ(text, "A5");
    std::string bad = "G1";
    EXPECT_FALSE(module1::HexToByte(bad));
    EXPECT_EQ(module1::HexDigitToDec('F'), 15);
    EXPECT_FALSE(module1::HexDigitToDec('f'));
    EXPECT_EQ(module1::HexToWord(" 12AB "), 0x12AB);
    EXPECT_FALSE(module1::HexToWord("12ab"));
    EXPECT_EQ(fileop::ByteToHex(5), "05");
    EXPECT_EQ(fileop::ByteToHex(200), "C8");
}

}  // namespace
