// The EDID codec: the block checksum, the lenient hex value of the text
// file's tokens, and the text file itself both ways.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "edid/codec/EdidChecksum.h"
#include "edid/codec/EdidTextFile.h"
#include "tests/edid/EdidFixtures.h"

namespace {

using testing_support::LoadEdidFixture;

// Sums the 128 bytes from `from` modulo 256. It is 0 for a block with a correct checksum.
int BlockSum(const std::vector<uint8_t>& bytes, size_t from) {
    return std::accumulate(bytes.begin() + from, bytes.begin() + from + 128, 0) % 256;
}

// The other tests rely on valid fixtures: each 128-byte block sums to zero modulo 256.
TEST(EdidFixtures, EveryBlockSumsToZero) {
    for (const auto& [name, size] : {std::pair{"analog128.hex", 128u}, {"digital128.hex", 128u}, {"digital256.hex", 256u}}) {
        const auto bytes = LoadEdidFixture(name);
        ASSERT_EQ(bytes.size(), size) << name;
        for (size_t block = 0; block < size; block += 128) EXPECT_EQ(BlockSum(bytes, block), 0) << name << " @" << block;
    }
}

TEST(EdidBlockChecksum, MakesTheBlockSumToZero) {
    std::vector<uint8_t> block(128, 0);
    // The checksum is taken over the first 127 bytes. All zeros give 0x00. A single 0x01 gives
    // 0xFF, because 0x01 + 0xFF = 256, which is 0 modulo 256.
    EXPECT_EQ(edid::EdidBlockChecksum(std::span(block).first(127)), 0x00);
    block[5] = 0x01;
    EXPECT_EQ(edid::EdidBlockChecksum(std::span(block).first(127)), 0xFF);

    auto spoiled = LoadEdidFixture("digital256.hex");
    spoiled[0x40] ^= 0x5A;
    spoiled[0x90] += 3;
    // SetEdidBlockChecksum rewrites the last byte of each 128-byte span, which repairs both
    // spoiled blocks independently.
    edid::SetEdidBlockChecksum(std::span<uint8_t, 128>(spoiled.data(), 128));
    edid::SetEdidBlockChecksum(std::span<uint8_t, 128>(spoiled.data() + 128, 128));
    EXPECT_EQ(BlockSum(spoiled, 0), 0);
    EXPECT_EQ(BlockSum(spoiled, 128), 0);
}

TEST(EdidHexValue, ANonDigitRepeatsTheDigitBeforeIt) {
    const std::pair<const char*, int> cases[] = {
        {"1F", 0x1F}, {"2e", 0x2E}, {"G9", 0x09}, {"AG", 0xAA}, {"GG", 0x00}, {",5", 0x05}, {"9", 0x99},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(edid::EdidHexValue(text, 2), expected) << text;
}

TEST(EdidTextFile, TheReaderTakesEitherCaseAndBlanksAroundTheDigits) {
    EXPECT_EQ(edid::ReadEdidTextFile("0x1F, 0X2e,\r\n x 3 4 xG9 xAG", 256),
              (std::vector<uint8_t>{0x1F, 0x2E, 0x34, 0x09, 0xAA}));
}

TEST(EdidTextFile, TheReaderStopsAtTheCountAtTheEndAndAfterAThousandCharactersWithoutX) {
    // Reading stops after `count` tokens. A trailing "x" with only one digit is dropped. Up to 999
    // characters without an x are skipped, and the thousandth ends the reading.
    EXPECT_EQ(edid::ReadEdidTextFile("0x01,0x02,0x03,", 2), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(edid::ReadEdidTextFile("0x01,0x2", 256), (std::vector<uint8_t>{1})) << "a token cut by the end";
    EXPECT_EQ(edid::ReadEdidTextFile(std::string(999, 'a') + "x12", 256), (std::vector<uint8_t>{0x12}));
    EXPECT_TRUE(edid::ReadEdidTextFile(std::string(1000, 'a') + "x12", 256).empty());
    // The count starts again for each byte.
    EXPECT_EQ(edid::ReadEdidTextFile("x01" + std::string(999, 'a') + "x02" + std::string(1000, 'a') + "x03", 256),
              (std::vector<uint8_t>{1, 2}));
}

TEST(EdidTextFile, WritesSixteenUpperCaseTokensALineWithCrLf) {
    const auto bytes = LoadEdidFixture("digital256.hex");
    const std::string text = edid::EdidTextFileText(std::span(bytes).first(128));
    EXPECT_EQ(text.substr(0, 82), "0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,0x46,0xD8,0x34,0x12,0x01,0x00,0x00,0x00,\r\n");
    // Each line is 82 characters and 128 bytes make 8 lines, so the text is 656 characters. The
    // 256-byte round trip must return every byte.
    EXPECT_EQ(text.size(), 8u * 82u);
    EXPECT_EQ(edid::ReadEdidTextFile(edid::EdidTextFileText(bytes), 256), bytes);
}

TEST(EdidTextFile, RawBinaryBytesReadHarmlessly) {
    std::string binary;
    // 37 is odd, so i × 37 modulo 256 gives each byte value once across the 256 bytes. The reader
    // must return at most 256 bytes from them.
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
    binary[255] = 'x';  // a token cut short by the end
    const auto bytes = edid::ReadEdidTextFile(binary, 256);
    EXPECT_LE(bytes.size(), 256u);
}

}  // namespace
