/*
 * Tests for loading firmware into a 64 KB BankImage and for what is built from it. LoadIntelHex
 * either takes a whole file, setting both the caller's length and image->Length, or refuses it
 * with a line and a reason and changes neither. LoadRaw stores at most one bank. BuildPages splits
 * an image into 256-byte records, each behind two header bytes. The CRC and sum functions then
 * read those records or the image, with length 0 meaning the whole bank.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "isp/image/BankImage.h"
#include "isp/image/Checksums.h"
#include "isp/image/IntelHex.h"

namespace {

using firmware::BankImage;
using firmware::PageRecordTable;
using Bytes = std::vector<uint8_t>;

// One HEX record with its checksum, upper-case digits.
std::string Record(uint16_t address, uint8_t type, const Bytes& data) {
    // Bytes are length, address high, address low, type, then data. The checksum is the two's
    // complement of their sum, so all bytes add to zero mod 256. Record(0, 1, {}) sums to 1 and
    // gets checksum 0xFF, which gives kEnd.
    Bytes bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (auto b : bytes) sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string text = ":";
    char digits[3];
    for (auto b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text + "\r\n";
}

// first, first + 1, … wrapping past 0xFF, so Counting(0xFE, 3) is FE FF 00.
Bytes Counting(uint8_t first, int n) {
    Bytes bytes(n);
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

const std::string kEnd = ":00000001FF\r\n";

// Lowers only the hex digits that matter here; the colon and CR LF are unchanged.
std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The bytes of the image from offset on.
Bytes At(const BankImage& image, uint32_t offset, int n) {
    // The caller keeps offset + n within Data.
    return Bytes(image.Data.begin() + offset, image.Data.begin() + offset + n);
}

TEST(IntelHexTest, LoadsOrRefusesWholeFiles) {
    struct Case {
        const char* name;
        std::string text;
        uint32_t length;                            // of a loaded file
        std::function<void(const BankImage&)> has;  // what a loaded file stored
        int badLine = 0;                            // of a refused file; 0: loads
        const char* reason = "";
    };
    const Case cases[] = {
        {"end record only", kEnd, 0,
         [](const BankImage& image) {
             for (auto b : image.Data) ASSERT_EQ(b, 0xFF);
         }},
        {"ascending records: the highest end", Record(0x0000, 0, Counting(0, 16)) + Record(0x0100, 0, Counting(0x40, 4)) + kEnd,
         0x104,
         [](const BankImage& image) {
             EXPECT_EQ(At(image, 0, 16), Counting(0, 16));
             EXPECT_EQ(At(image, 0x10, 1), Bytes{0xFF});
             EXPECT_EQ(At(image, 0x100, 5), (Bytes{0x40, 0x41, 0x42, 0x43, 0xFF}));
         }},
        {"overlapping records never raise the length",
         Record(0x0000, 0, Counting(0, 32)) + Record(0x0010, 0, Counting(0x80, 32)) + kEnd, 0x20,
         [](const BankImage& image) {
             EXPECT_EQ(At(image, 0x0F, 2), (Bytes{0x0F, 0x80}));
             EXPECT_EQ(At(image, 0x2F, 1), Bytes{0x9F});
         }},
        {"a leading zero 04 stores nothing",
         Record(0, 4, {0x00, 0x00}) + Record(0x0004, 0, Counting(0x10, 4)) + kEnd, 8,
         [](const BankImage& image) { EXPECT_EQ(At(image, 0, 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x11, 0x12, 0x13})); }},
        {"a trailing 05 keeps bytes 0-3", Record(0, 0, Counting(1, 8)) + Record(0, 5, {0, 0, 1, 0}) + kEnd, 8,
         [](const BankImage& image) { EXPECT_EQ(At(image, 0, 4), Counting(1, 4)); }},
        {"a trailing 03 keeps bytes 0-3", Record(0, 0, Counting(1, 8)) + Record(0, 3, {0, 0, 1, 0}) + kEnd, 8,
         [](const BankImage& image) { EXPECT_EQ(At(image, 0, 4), Counting(1, 4)); }},
        {"a bank's own 04 stores nothing", Record(0, 4, {0x00, 0x03}) + Record(0x0000, 0, Counting(9, 2)) + kEnd, 2,
         [](const BankImage& image) { EXPECT_EQ(At(image, 0, 3), (Bytes{9, 10, 0xFF})); }},
        {"lower-case digits", Record(0, 0, Counting(0xA0, 4)) + Lower(Record(4, 0, Counting(0xAA, 4))) + kEnd, 0, {}, 2,
         "'a' is not an upper-case hex digit"},
        {"bad checksum mid-file", Record(0, 0, Counting(0, 4)) + ":0400040001020304F0\r\n" + Record(8, 0, Counting(0, 4)) + kEnd,
         0, {}, 2, "bad checksum"},
        {"no end record", Record(0, 0, Counting(0, 4)) + Record(4, 0, Counting(0, 4)), 0, {}, 2, "no end record"},
        {"cut record", Record(0, 0, Counting(0, 4)) + ":0400040001\r\n" + kEnd, 0, {}, 2, "record cut short"},
        {"data past 64 KB", Record(0xFFF8, 0, Counting(0, 16)) + kEnd, 0, {}, 1, "data past offset 0xFFFF"},
        {"data under two different 04 values",
         Record(0, 4, {0, 0}) + Record(0, 0, Counting(0, 4)) + Record(0, 4, {0, 1}) + Record(0, 0, Counting(0, 4)) + kEnd, 0,
         {}, 4, "data in more than one 64 KB bank"},
        {"another record type", Record(0, 0, Counting(0, 4)) + Record(0, 6, {1}) + kEnd, 0, {}, 2,
         "record type 06 is not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image holds a whole bank, so it is allocated on the heap rather than the stack.
        auto image = std::make_unique<BankImage>();
        // The sentinels 0x5A, 1234 and 4321 show a refused load leaving everything untouched,
        // while a loaded file fills the gaps with 0xFF and replaces both lengths.
        image->Data.fill(0x5A);
        image->Length = 1234;
        uint32_t length = 4321;
        std::istringstream in(c.text);
        const auto result = firmware::LoadIntelHex(in, *image, length);
        // Code 0 means loaded; code 255 means refused, with a 1-based line number.
        if (c.badLine == 0) {
            ASSERT_EQ(result.code, 0) << result.reason;
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(image->Length, c.length);
            c.has(*image);
        } else {
            EXPECT_EQ(result.code, 255);
            EXPECT_EQ(result.line, c.badLine);
            EXPECT_EQ(result.reason, c.reason);
            EXPECT_EQ(length, 4321u);
            EXPECT_EQ(image->Length, 1234u);
            EXPECT_EQ(At(*image, 0, 4), Bytes(4, 0x5A));
            EXPECT_EQ(At(*image, 0xFFFC, 4), Bytes(4, 0x5A));
        }
    }
}

TEST(IntelHexTest, TheRefusalMessageNamesLinePathAndReason) {
    const firmware::HexLoadResult result{255, 7, "bad checksum"};
    EXPECT_EQ(firmware::HexErrorMessage(result, "/fw/Board.hex"), "HEX file error in line 7 of /fw/Board.hex: bad checksum");
}

TEST(IntelHexTest, AFileFromBinutilsLoadsToTheBinarysBytes) {
    // BENCHDESK_HEX_FIXTURES names a folder holding a 300-byte binary and its HEX form. The loaded
    // bytes must equal the binary, and offset 300 must stay 0xFF.
    std::ifstream binary(BENCHDESK_HEX_FIXTURES "/firmware.bin", std::ios::binary);
    const Bytes expected((std::istreambuf_iterator<char>(binary)), std::istreambuf_iterator<char>());
    ASSERT_EQ(expected.size(), 300u);

    std::ifstream hex(BENCHDESK_HEX_FIXTURES "/firmware.hex");
    auto image = std::make_unique<BankImage>();
    uint32_t length = 0;
    const auto result = firmware::LoadIntelHex(hex, *image, length);
    ASSERT_EQ(result.code, 0) << result.reason;
    EXPECT_EQ(length, 300u);
    EXPECT_EQ(At(*image, 0, 300), expected);
    EXPECT_EQ(image->Data[300], 0xFF);
}

TEST(RawImageTest, StoresAtMostOneBank) {
    struct Case {
        size_t size;
        uint32_t length;
    };
    // 70000 bytes store only 65536, 1000 store 1000, and an empty stream stores 0. The image is
    // pre-filled with 0, so the 0xFF tail is written by the loader.
    for (const Case c : {Case{70000, 65536}, Case{1000, 1000}, Case{0, 0}}) {
        SCOPED_TRACE(c.size);
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 256);
        std::istringstream in(bytes);
        auto image = std::make_unique<BankImage>();
        image->Data.fill(0);
        EXPECT_EQ(firmware::LoadRaw(in, *image), c.length);
        EXPECT_EQ(image->Length, c.length);
        for (uint32_t i = 0; i < firmware::kBankSize; ++i) {
            const uint8_t want = i < c.length ? static_cast<uint8_t>(bytes[i]) : 0xFF;
            ASSERT_EQ(image->Data[i], want) << "offset " << i;
        }
    }
}

TEST(PageBuildTest, CopiesTheDataAndTheByteAfterIt) {
    auto image = std::make_unique<BankImage>();
    for (uint32_t i = 0; i < firmware::kBankSize; ++i) image->Data[i] = static_cast<uint8_t>(i ^ i >> 8);
    struct Case {
        uint32_t length;
        uint32_t covered;
        int pages;
        uint32_t lastCopied;  // highest image offset in the records
    };
    // Records carry one byte past the length, e.g. length 0x100 copies offset 0x100 too. At 65536
    // the copy stops at 0xFFFF. Length 0 counts as the whole bank for covered length and pages,
    // yet copies only offset 0, and everything else reads 0xFF.
    for (const Case c : {Case{0x100, 0x100, 1, 0x100}, Case{0x101, 0x101, 2, 0x101}, Case{65536, 65536, 256, 0xFFFF},
                         Case{0, 65536, 256, 0}}) {
        SCOPED_TRACE(c.length);
        auto records = std::make_unique<PageRecordTable>();
        firmware::BuildPages(*image, c.length, 0x94, 0x70, *records);
        EXPECT_EQ(firmware::CoveredLength(c.length), c.covered);
        EXPECT_EQ(firmware::CoveredPages(c.length), c.pages);
        for (uint32_t k = 0; k < firmware::kBankSize; ++k) {
            // Offset k lies in record k / 256 at position 2 + k % 256, after the two header bytes
            // checked below.
            const auto& record = records->Records[k / 256];
            const uint8_t want = k <= c.lastCopied ? image->Data[k] : 0xFF;
            ASSERT_EQ(record[2 + k % 256], want) << "offset " << k;
        }
        for (const auto& record : records->Records) {
            ASSERT_EQ(record[0], 0x94);
            ASSERT_EQ(record[1], 0x70);
        }
    }
}

TEST(ChecksumTest, CrcsGiveTheCatalogueCheckValues) {
    auto image = std::make_unique<BankImage>();
    const std::string check = "123456789";
    std::copy(check.begin(), check.end(), image->Data.begin());
    auto records = std::make_unique<PageRecordTable>();
    firmware::BuildPages(*image, 9, 0x94, 0x94, *records);
    // The standard check values for the nine ASCII digits "123456789", with length 9 taken from
    // the records.
    EXPECT_EQ(firmware::CalcCrc8(*records, 9), 0xF4);
    EXPECT_EQ(firmware::CalcCrc16(*records, 9), 0x31C3);
}

TEST(ChecksumTest, CrcsCoverTheWholeBankForLengthZero) {
    // An all-0xFF bank: length 0 and 65,536 cover the same 65,536 bytes.
    auto image = std::make_unique<BankImage>();
    auto records = std::make_unique<PageRecordTable>();
    firmware::BuildPages(*image, 0, 0x94, 0x70, *records);
    // Length 0 matches the CRC over 65536 bytes and differs from 65535, so it is not read as an
    // empty range.
    EXPECT_EQ(firmware::CalcCrc16(*records, 0), firmware::CalcCrc16(*records, 65536));
    EXPECT_NE(firmware::CalcCrc16(*records, 0), firmware::CalcCrc16(*records, 65535));
}

TEST(ChecksumTest, SumsOfBytesAndOfLittleEndianWords) {
    auto image = std::make_unique<BankImage>();
    const Bytes bytes{0x01, 0x02, 0x03, 0xF0, 0x80};
    std::copy(bytes.begin(), bytes.end(), image->Data.begin());
    // 0x01 + 0x02 + 0x03 + 0xF0 + 0x80 = 0x0176.
    EXPECT_EQ(firmware::ByteSum16(*image, 5), 0x0176);
    // 0x0201 + 0xF003 + 0x0080: the odd last byte counts low.
    EXPECT_EQ(firmware::WordSum16(*image, 5), 0xF284);
    // For 3 bytes: 0x0201 + 0x0003 = 0x0204.
    EXPECT_EQ(firmware::WordSum16(*image, 3), 0x0204);
    // The whole bank: 65,531 bytes of 0xFF on top.
    EXPECT_EQ(firmware::ByteSum16(*image, 65536), static_cast<uint16_t>(0x0176 + 65531 * 0xFF));
}

}  // namespace
