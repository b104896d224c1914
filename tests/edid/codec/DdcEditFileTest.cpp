// The DDC edit file (".dat"): the exact layout both ways, the lenient
// values the probe reads, and the faults a strict reader refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edid/codec/DdcEditFile.h"
#include "tests/edid/EdidFixtures.h"
#include "tests/support/CrLfLines.h"

namespace {

// Eight lines of sixteen items "00 " in order: byte i holds i.
std::string CountingFile() {
    std::array<uint8_t, 128> block{};
    for (int i = 0; i < 128; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return edid::DdcEditFileText(block);
}

TEST(DdcEditFile, EightLinesOfFortyEightCharactersEndingInABlankThatReadBackTheSame) {
    const auto block = testing_support::LoadEdidBlock("digital128.hex");
    const std::string text = edid::DdcEditFileText(block);
    const auto lines = testing_support::CrLfLines(text);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "00 FF FF FF FF FF FF 00 46 D8 34 12 01 00 00 00 ");
    EXPECT_EQ(lines[7], "00 44 35 45 34 43 33 42 32 41 31 0A 20 20 00 75 ");
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), 48u);
        EXPECT_EQ(line.back(), ' ');
    }
    const auto reading = edid::ReadDdcEditFile(text);
    EXPECT_TRUE(reading.faults.empty()) << reading.FirstFault();
    EXPECT_EQ(reading.bytes, block);
}

TEST(DdcEditFile, LenientValuesAndTheFaultsAStrictReaderRefuses) {
    struct Case {
        std::string text;
        int byte;       // a byte to check
        int value;      // its lenient value
        std::string fault;  // the first fault, empty for none
    };
    const std::string good = CountingFile();
    std::string lower = good;
    lower[3 * 10 + 1] = 'a';  // "0A" -> "0a"
    std::string zz = good;
    zz[3 * 5] = zz[3 * 5 + 1] = 'Z';
    std::string oneG = good;
    oneG[3 * 5] = '1';
    oneG[3 * 5 + 1] = 'G';
    std::string shortLine = good;
    shortLine.erase(3 * 14, 6);  // line 1 ends after item 14
    std::string joined = good;
    joined[3 * 2 + 2] = '0';  // "020 03"
    std::string unixLines = good;  // LF only, the second line indented
    for (size_t at = unixLines.find("\r\n"); at != std::string::npos; at = unixLines.find("\r\n", at)) {
        unixLines.erase(at, 1);
    }
    unixLines.insert(49, "  ");
    const Case cases[] = {
        {lower, 10, 0x0A, ""},
        {good + "\r\n  \r\n\r\n", 0, 0x00, ""},
        {unixLines, 17, 0x11, ""},
        {zz, 5, 0x00, "line 1: item 6 \"ZZ\" is not two hex digits"},
        {oneG, 5, 0x01, "line 1: item 6 \"1G\" is not two hex digits"},
        {shortLine, 15, 0x00, "line 1: item 15 missing"},
        {joined, 2, 0x02, "line 1: item 3 is not followed by a blank"},
        {good.substr(0, 48 * 6 + 12), 100, 0x00, "line 7: missing; 8 lines expected"},
        {good + "FF 01", 0, 0xFF, "line 9: text after the last line"},
        {good.substr(0, 48) + "XY\r\n" + good.substr(50), 0, 0x00, "line 1: text after item 16"},
        // The text after the comma counts as the next line, so the last line wraps to byte 0.
        {good.substr(0, 24) + "," + good.substr(24), 0, 0x70, "line 1: a comma in the line"},
    };
    for (const auto& c : cases) {
        const auto reading = edid::ReadDdcEditFile(c.text);
        EXPECT_EQ(reading.bytes[static_cast<size_t>(c.byte)], c.value) << c.text;
        EXPECT_EQ(reading.FirstFault(), c.fault) << c.text;
    }
}

}  // namespace
