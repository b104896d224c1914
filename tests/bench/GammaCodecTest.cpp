// The gamma curves' packings, firmware text and table file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/GammaCodec.h"

namespace vex {
namespace {

// A red curve of 0 up to level k, then first, second, and next for the rest.
GammaValues WithPair(int k, int32_t first, int32_t second, int32_t next = 0) {
    // Needs k + 1 < kGammaLevels, since level k + 1 is written without a check; channels 1 and 2
    // and the levels below k stay 0 from the value-initialised table.
    GammaValues values{};
    values[0][k] = first;
    values[0][k + 1] = second;
    for (int level = k + 2; level < kGammaLevels; ++level) values[0][level] = next;
    return values;
}

// Each case puts its pair at levels 0 and 1 of channel 0, so the pair fills exactly the first
// three bytes; the test packs, compares those bytes, then unpacks. In New a value's top bits
// (value >> 4) make the first byte and its low four bits the top half of the second, as the
// last-value check below spells out, so first = 5 gives 0x00 and then 0x50.
TEST(GammaCodec, PackingsBothWays) {
    struct Case {
        int type;
        int32_t first, second, next;
        std::vector<uint8_t> bytes;
    };
    // Every Old case keeps the step from the pair's first value to its second within 0..63, so the
    // packable assertion below holds for all of them.
    const Case cases[] = {
        {kGammaNew, 5, 6, 0, {0x00, 0x50, 0x06}},
        {kGammaNew, 1023, 1023, 0, {0x3F, 0xF3, 0xFF}},
        {kGammaOld, 5, 9, 12, {0x01, 0x44, 0x03}},
        {kGammaOld, 100, 140, 140, {0x19, 0x28, 0x00}},  // a step of 40 keeps all six bits
        {kGammaOld, 1020, 1023, 1023, {0xFF, 0x03, 0x00}},
    };
    for (const Case& c : cases) {
        const GammaValues values = WithPair(0, c.first, c.second, c.next);
        // ASSERT rather than EXPECT: an unpackable case ends the whole test before its bytes could
        // be compared.
        ASSERT_TRUE(GammaValuesPackable(values, 0, c.type));
        GammaBytes bytes{};
        GammaValuesToBytes(values, bytes, 0, c.type);
        // Only the first three bytes are compared; the rest of channel 0 holds the later levels.
        // The streamed pair names the failing case.
        EXPECT_EQ(std::vector<uint8_t>(bytes[0].begin(), bytes[0].begin() + 3), c.bytes) << c.first << "," << c.second;
        GammaValues back{};
        GammaBytesToValues(bytes, back, 0, c.type);
        // Only levels 0 and 1, the pair the expected bytes describe, are checked on the way back.
        EXPECT_EQ(back[0][0], c.first);
        EXPECT_EQ(back[0][1], c.second);
    }
}

TEST(GammaCodec, NewFormatRepeatsTheLastValueAndOldEndsInZero) {
    GammaValues values{};
    // Channel 1 climbs by 4 from 0 up to 255 × 4 = 1020, a step both formats pack.
    for (int k = 0; k < kGammaLevels; ++k) values[1][k] = k * 4;
    GammaBytes bytes{};
    // Only channel 1 is packed, so channel 0 of the zeroed bytes has to stay all zero.
    GammaValuesToBytes(values, bytes, 1, kGammaNew);
    // 256 levels make 128 groups of three bytes, indexes 0 to 383. New adds a 129th group at 384
    // holding the last level's value, 1020, then 0, so byte 384 gets 1020 >> 4 = 63 and byte 385
    // gets 12 << 4 = 0xC0.
    EXPECT_EQ(bytes[1][384], 1020 >> 4);
    EXPECT_EQ(bytes[1][385], (1020 & 0x0F) << 4);
    EXPECT_EQ(bytes[1][386], 0);
    EXPECT_EQ(bytes[0], GammaBytes::value_type{});  // only the chosen channel

    // The same bytes are packed again, now as Old for every channel; Old has no extra group, so
    // channel 1 ends at index 383, which holds 0 here.
    GammaValuesToBytes(values, bytes, kGammaAllChannels, kGammaOld);
    EXPECT_EQ(bytes[1][383], 0);
    GammaValues back{};
    // Steps of 4 fit Old's limits, so every channel, including the all-zero ones, comes back
    // exactly.
    GammaBytesToValues(bytes, back, kGammaAllChannels, kGammaOld);
    EXPECT_EQ(back, values);

    // A type that is neither does nothing.
    GammaBytes untouched{};
    GammaValuesToBytes(values, untouched, kGammaAllChannels, -1);
    EXPECT_EQ(untouched, GammaBytes{});
}

TEST(GammaCodec, PackableRanges) {
    // 1024 is one past the ten-bit maximum; it is refused when channel 0 or all channels are
    // checked, while a check of channel 1 alone ignores channel 0.
    EXPECT_FALSE(GammaValuesPackable(WithPair(10, 1024, 0), 0, kGammaNew));
    EXPECT_FALSE(GammaValuesPackable(WithPair(10, 1024, 0), kGammaAllChannels, kGammaNew));
    EXPECT_TRUE(GammaValuesPackable(WithPair(10, 1024, 0), 1, kGammaNew));  // another channel
    // In Old the step from a pair's first value to its second must lie in 0..63, so 0 → 63 packs
    // and 0 → 64 does not.
    EXPECT_TRUE(GammaValuesPackable(WithPair(10, 0, 63), 0, kGammaOld));
    EXPECT_FALSE(GammaValuesPackable(WithPair(10, 0, 64), 0, kGammaOld));
    EXPECT_FALSE(GammaValuesPackable(WithPair(10, 5, 4), 0, kGammaOld));   // a step below 0
    // New stores both values whole, so a falling pair packs.
    EXPECT_TRUE(GammaValuesPackable(WithPair(10, 5, 4), 0, kGammaNew));
    // Levels 9 and 10 sit in the pairs (8, 9) and (10, 11), so the jump of 200 between them is not
    // a pair's step and is accepted.
    EXPECT_TRUE(GammaValuesPackable(WithPair(9, 0, 200, 200), 0, kGammaOld));   // across groups
}

TEST(GammaCodec, FirmwareLines) {
    GammaBytes bytes{};
    GammaValuesToBytes(WithPair(0, 5, 6), bytes, 0, kGammaNew);
    std::vector<std::string> lines = GammaFirmwareLines(bytes, 0, kGammaNew);
    // New gives 129 lines per channel: 128 pairs labelled with their two levels, then the extra
    // group labelled 256 alone.
    ASSERT_EQ(lines.size(), 129u);
    EXPECT_EQ(lines[0], "0x00, 0x50, 0x06, //R 0, 1");
    EXPECT_EQ(lines[127], "0x00, 0x00, 0x00, //R 254, 255");
    EXPECT_EQ(lines[128], "0x00, 0x00, 0x00, //R 256");

    // Old labels its 128 lines by group number from 1 and follows each channel with an empty line,
    // so three channels give 3 × 129 lines and G starts at index 129.
    lines = GammaFirmwareLines(GammaBytes{}, kGammaAllChannels, kGammaOld);
    ASSERT_EQ(lines.size(), 3u * 129u);
    EXPECT_EQ(lines[0], "0x00, 0x00, 0x00, //R  1");
    EXPECT_EQ(lines[127], "0x00, 0x00, 0x00, //R  128");
    EXPECT_EQ(lines[128], "");
    EXPECT_EQ(lines[129], "0x00, 0x00, 0x00, //G  1");
}

// Adds end after every line, the last one included, so the text always ends with a line break.
std::string Joined(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

TEST(GammaCodec, FirmwareTextReadsBackWhatWasWritten) {
    GammaValues values{};
    for (int c = 0; c < kGammaChannels; ++c) {
        // Channel c is offset by 7 × c and wraps at 1024, so the three channels differ; the round
        // trip below compares bytes, not values.
        for (int k = 0; k < kGammaLevels; ++k) values[c][k] = (k * 4 + c * 7) % 1024;
    }
    for (int type : {kGammaNew, kGammaOld}) {
        GammaBytes bytes{};
        GammaValuesToBytes(values, bytes, kGammaAllChannels, type);
        // Both line-end styles must read back to identical bytes.
        for (const char* end : {"\n", "\r\n"}) {
            GammaBytes read{};
            EXPECT_EQ(GammaFirmwareTextToBytes(Joined(GammaFirmwareLines(bytes, kGammaAllChannels, type), end), read,
                                               kGammaAllChannels, type),
                      GammaTextRead::Converted);
            EXPECT_EQ(read, bytes);
            // One channel's own text reads back alone.
            GammaBytes green{};
            // Reading one channel's own text with that channel chosen fills only that channel, so
            // only green[1] is compared.
            EXPECT_EQ(GammaFirmwareTextToBytes(Joined(GammaFirmwareLines(bytes, 1, type), end), green, 1, type),
                      GammaTextRead::Converted);
            EXPECT_EQ(green[1], bytes[1]);
        }
    }
}

TEST(GammaCodec, FirmwareTextLengthFaults) {
    GammaBytes bytes{};
    // red is the 129 lines of one all-zero channel in New, each ending in CRLF.
    const std::string red = Joined(GammaFirmwareLines(bytes, 0, kGammaNew), "\r\n");
    struct Case {
        std::string text;
        int channel;
        GammaTextRead expected;
    };
    // Two tokens are far short of one channel's 387 bytes; a text with no hex token is NoCode
    // rather than TooShort for either choice; one channel's text is too short when all three are
    // asked for, and two copies are too long for one; a trailing line without tokens, or a missing
    // final line break, still converts.
    const Case cases[] = {
        {"0x01, 0x02,", 0, GammaTextRead::TooShort},
        {"no tokens at all 123", 0, GammaTextRead::NoCode},
        {"no tokens at all 123", kGammaAllChannels, GammaTextRead::NoCode},
        {red, kGammaAllChannels, GammaTextRead::TooShort},
        {red + "\r\n" + red, 0, GammaTextRead::TooLong},
        {red + "\r\n// the end", 0, GammaTextRead::Converted},
        {red.substr(0, red.size() - 2), 0, GammaTextRead::Converted},  // the skip stops at the end
    };
    for (const Case& c : cases) {
        GammaBytes read{};
        // The first 40 characters of the text identify the failing case.
        EXPECT_EQ(GammaFirmwareTextToBytes(c.text, read, c.channel, kGammaNew), c.expected) << c.text.substr(0, 40);
    }
}

// A token as users type it (either case, one or two digits, blanks around)
// reads as its byte; one that is no hex byte refuses the whole text, names
// its line and text, and leaves the tables as they were.
TEST(GammaCodec, FirmwareTextTokenThatIsNoByteIsRefusedWhereItStands) {
    GammaBytes zero{};
    std::vector<std::string> lines = GammaFirmwareLines(zero, 0, kGammaNew);
    struct Case {
        std::string token;
        int byte;  // -1: refused
        std::string named;
    };
    // Accepted: one or two hex digits in either case, with blanks after "0x" or after the digits.
    // Refused: a letter that is no hex digit, three digits, no digit, a sign, a second word, or a
    // token that runs across a line break, whose name is cut there and ends in "...".
    const Case cases[] = {
        {"0xA", 0x0A, ""},         {"0x0a", 0x0A, ""},          {"0xfF", 0xFF, ""},
        {"0x 7 ", 0x07, ""},       {"0x1O", -1, "0x1O"},        {"0x100", -1, "0x100"},
        {"0xabc", -1, "0xabc"},    {"0x", -1, "0x"},            {"0x-1", -1, "0x-1"},
        {"0x5 G", -1, "0x5 G"},    {"0x12\r\n0x34", -1, "0x12..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // Every other line stays as generated for the all-zero channel, so a good token changes
        // byte 7 alone.
        std::vector<std::string> typed = lines;
        typed[2] = "0x00, " + c.token + ", 0x00, //R 4, 5";  // byte 7, line 3
        GammaBytes read{};
        // Channels 0 and 1 start as 0x5A, so a refused text that wrote or cleared anything would
        // show; channel 2 stays zero.
        read[0].fill(0x5A);
        read[1].fill(0x5A);
        const GammaBytes before = read;
        GammaTextToken where;
        const GammaTextRead result = GammaFirmwareTextToBytes(Joined(typed, "\r\n"), read, 0, kGammaNew, &where);
        if (c.byte >= 0) {
            EXPECT_EQ(result, GammaTextRead::Converted);
            EXPECT_EQ(read[0][7], c.byte);
            // Byte 6 comes from the text's 0x00, so the text really overwrote the 0x5A fill.
            EXPECT_EQ(read[0][6], 0);
        } else {
            EXPECT_EQ(result, GammaTextRead::NotAByte);
            // The line is counted from 1.
            EXPECT_EQ(where.line, 3);
            EXPECT_EQ(where.text, c.named);
            EXPECT_EQ(read, before);
        }
    }
}

TEST(GammaCodec, FileTextRightAlignsAndReadsBack) {
    GammaValues values{};
    values[0][0] = 0;
    values[1][0] = 4;
    values[2][0] = 12;
    // Each level k > 0 goes to channel k % 3 as 1023 − k; the other two channels stay 0 at that
    // level.
    for (int k = 1; k < kGammaLevels; ++k) values[k % 3][k] = 1023 - k;
    const std::string text = GammaFileText(values);
    // Each line is three numbers right-aligned in four characters, joined by commas and ended by
    // CRLF: 4 + 1 + 4 + 1 + 4 + 2 = 16 characters, so 256 lines make 4096.
    EXPECT_EQ(text.substr(0, 16), "   0,   4,  12\r\n");
    EXPECT_EQ(text.size(), 256u * 16u);
    GammaValues back{};
    EXPECT_EQ(GammaFileParse(text, back), GammaFileRead::Loaded);
    EXPECT_EQ(back, values);
}

TEST(GammaCodec, FileFaults) {
    std::string good;
    // Each line of good is 7 characters long.
    for (int k = 0; k < kGammaLevels; ++k) good += "1,2,3\r\n";
    std::string lf;
    for (int k = 0; k < kGammaLevels; ++k) lf += "1, 2, 3\n";
    // substr(7) drops good's first line, so the given line takes its place.
    const auto withLine = [&](const std::string& line) { return line + "\r\n" + good.substr(7); };
    struct Case {
        std::string text;
        GammaFileRead expected;
    };
    // Up to three characters after the table are ignored and a fourth gives TooLong. Each line
    // needs exactly three numbers in 0..1023; a blank after a comma is allowed, but one after the
    // last number is not. A final number without its line end, or a text that stops early, is
    // TooShort, while a bad number met before the text runs out is BadNumber.
    const Case cases[] = {
        {good, GammaFileRead::Loaded},
        {lf, GammaFileRead::Loaded},
        {good + "abc", GammaFileRead::Loaded},
        {good + "abcd", GammaFileRead::TooLong},
        {withLine("1,2,1024"), GammaFileRead::BadNumber},
        {withLine("1,2,x"), GammaFileRead::BadNumber},
        {withLine("1,2,-3"), GammaFileRead::BadNumber},
        {withLine("1,,3"), GammaFileRead::BadNumber},
        {withLine("1,2"), GammaFileRead::BadNumber},
        {withLine("1,2,3,4"), GammaFileRead::BadNumber},
        {withLine(""), GammaFileRead::BadNumber},
        {withLine("1,2,3 "), GammaFileRead::BadNumber},
        {good.substr(0, good.size() - 2), GammaFileRead::TooShort},
        {good.substr(0, 7 * 100), GammaFileRead::TooShort},
        {good.substr(0, 7 * 100) + "5,x", GammaFileRead::TooShort},  // "x" never ended
        {good.substr(0, 7 * 100) + "5,x,", GammaFileRead::BadNumber},
        {"", GammaFileRead::TooShort},
    };
    for (const Case& c : cases) {
        GammaValues values{};
        // 77 marks the last entry: it becomes 3 only when the table loads, TooLong included, and
        // stays 77 on any refusal.
        values[2][255] = 77;
        const GammaFileRead result = GammaFileParse(c.text, values);
        EXPECT_EQ(result, c.expected) << c.text.substr(0, 20);
        const bool loaded = result == GammaFileRead::Loaded || result == GammaFileRead::TooLong;
        EXPECT_EQ(values[2][255], loaded ? 3 : 77) << c.text.substr(0, 20);
    }
}

}  // namespace
}  // namespace vex
