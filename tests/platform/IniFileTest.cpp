#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

using platform_test::Contents;
using testing_support::TempFolder;
using platform_test::WriteBytes;

// Mixed line ends, comments, blanks, quotes and a repeated key, as found in
// files edited by hand.
constexpr char kSample[] =
    "; bench settings\r\n"
    "[Port]\r\n"
    "  Address = 0x378 \r\n"
    "Delay=12abc\n"
    "Negative=-40\r\n"
    "Text=\"  quoted  \"\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Word=abc\r\n"
    "delay=99\r\n"
    "\r\n"
    "[ Model ]\n"
    "Name=B\xA6\x57\n"
    "Address=0x4A";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFileTest, ReadStringFollowsProfileRules) {
    TempFolder folder;
    WriteBytes(folder / "bench.ini", kSample);
    const IniFile ini(folder / "bench.ini");

    const ReadCase cases[] = {
        {"Port", "Address", "0x378"},        // blanks around key and value trimmed
        {"PORT", "address", "0x378"},        // names case-insensitive
        {"Port", "Delay", "12abc"},          // the first of two keys that differ in case
        {"Port", "Text", "  quoted  "},      // enclosing quotes removed, inner blanks kept
        {"Port", "Half", "\"open"},          // a lone quote stays
        {"Port", "Empty", ""},               // present but empty is not the default
        {"Model", "Name", "B\xA6\x57"},      // code-page bytes as they are; header blanks trimmed
        {"Model", "Address", "0x4A"},        // last line without a line end; same key, other section
        {"Port", "Missing", "<default>"},
        {"Nowhere", "Address", "<default>"},
        {"bench settings", "x", "<default>"},  // a comment is not a section
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
    }

    const IniFile missing(folder / "absent.ini");
    EXPECT_EQ(missing.ReadString("Port", "Address", "dflt"), "dflt");
    EXPECT_EQ(missing.ReadInt("Port", "Address", 7), 7);
    EXPECT_TRUE(missing.Keys("Port").empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "absent.ini"));
}

TEST(IniFileTest, ReadIntTakesLeadingDigitsLikeTheProfileFunction) {
    TempFolder folder;
    WriteBytes(folder / "n.ini",
               "[N]\r\nPlain=42\r\nTrail=12abc\r\nNeg=-40\r\nPlus=+5\r\nWord=abc\r\nHex=0x10\r\n"
               "Empty=\r\nQuoted=\"17\"\r\nWrap=4294967297\r\nSign=-\r\n");
    const IniFile ini(folder / "n.ini");
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"Plain", 42}, {"Trail", 12}, {"Neg", -40}, {"Plus", 5},   {"Word", 0},    {"Hex", 0},
        {"Empty", -1}, {"Quoted", 17}, {"Wrap", 1}, {"Sign", 0},   {"Missing", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadInt("n", c.key, -1), c.expected) << c.key;
}

TEST(IniFileTest, FirstWriteCreatesFileAndSectionWithCrLf) {
    TempFolder folder;
    IniFile ini(folder / "new.ini");
    ASSERT_TRUE(ini.WriteString("Port", "Address", "888")) << ini.LastError();
    ASSERT_TRUE(ini.WriteString("Model", "Name", "X")) << ini.LastError();
    ASSERT_TRUE(ini.WriteString("port", "Delay", "5")) << ini.LastError();
    EXPECT_EQ(Contents(folder / "new.ini"), "[Port]\r\nAddress=888\r\nDelay=5\r\n[Model]\r\nName=X\r\n");
    EXPECT_EQ(ini.ReadInt("PORT", "ADDRESS", 0), 888);
}

TEST(IniFileTest, WritesKeepOrderCommentsAndBlankLines) {
    TempFolder folder;
    WriteBytes(folder / "edit.ini",
               "; top comment\n"
               "[Port]\n"
               "Address = 0x378\n"
               "; about delay\n"
               "Delay=1\n"
               "\n"
               "[Model]\n"
               "Name=A\n");
    IniFile ini(folder / "edit.ini");

    ASSERT_TRUE(ini.WriteString("PORT", "address", "0x278")) << ini.LastError();  // replaced in place, file spelling kept
    ASSERT_TRUE(ini.WriteString("Port", "Mode", "\"two words\"")) << ini.LastError();  // appended before the blank line
    ASSERT_TRUE(ini.WriteString("Model", "Size", "17")) << ini.LastError();  // appended at the file end
    EXPECT_EQ(Contents(folder / "edit.ini"),
              "; top comment\r\n"
              "[Port]\r\n"
              "Address=0x278\r\n"
              "; about delay\r\n"
              "Delay=1\r\n"
              "Mode=\"two words\"\r\n"
              "\r\n"
              "[Model]\r\n"
              "Name=A\r\n"
              "Size=17\r\n");
    EXPECT_EQ(ini.ReadString("Port", "Mode", ""), "two words");
    EXPECT_EQ(ini.Keys("port"), (std::vector<std::string>{"Address", "Delay", "Mode"}));

    ASSERT_TRUE(ini.DeleteKey("port", "DELAY")) << ini.LastError();
    EXPECT_EQ(ini.ReadString("Port", "Delay", "gone"), "gone");
    EXPECT_EQ(ini.Keys("Port"), (std::vector<std::string>{"Address", "Mode"}));
    EXPECT_TRUE(ini.DeleteKey("Port", "Never"));
    EXPECT_TRUE(ini.DeleteKey("Nowhere", "Never"));
}

TEST(IniFileTest, DeleteRemovesEveryCopySoNoOldValueComesBack) {
    TempFolder folder;
    WriteBytes(folder / "dup.ini", "[S]\r\nK=1\r\nk=2\r\n[s]\r\nK=3\r\n[T]\r\nK=4\r\n");
    IniFile ini(folder / "dup.ini");
    ASSERT_TRUE(ini.DeleteKey("S", "K")) << ini.LastError();
    EXPECT_EQ(ini.ReadString("S", "K", "none"), "none");
    EXPECT_EQ(Contents(folder / "dup.ini"), "[S]\r\n[s]\r\n[T]\r\nK=4\r\n");
}

TEST(IniFileTest, RefusedWritesChangeNothing) {
    TempFolder folder;
    const std::string original = "[S]\r\nK=1\r\n";
    WriteBytes(folder / "s.ini", original);
    IniFile ini(folder / "s.ini");

    const struct {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"S", "K", "two\r\nlines"}, {"S", "K=J", "v"}, {"S", "", "v"},
        {"", "K", "v"},             {"S\n", "K", "v"}, {"S", "[K]", "v"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
        EXPECT_NE(ini.LastError().find("s.ini"), std::string::npos) << ini.LastError();
    }
    EXPECT_EQ(Contents(folder / "s.ini"), original);
}

// A file that is there but no settings file to read (a folder, a FIFO no
// one writes, a 1 GB file whose head would read as a value) gives the
// defaults at once, without reading it, says why, and is never replaced.
TEST(IniFileTest, AnUnreadableFileGivesTheDefaultsAndIsNotReplaced) {
    TempFolder folder;
    for (const auto& c : testing_support::MakeUnreadableSettingsFiles(folder.path(), ".ini", "[S]\r\nK=old\r\n")) {
        SCOPED_TRACE(c.path.filename().string());
        const std::string expected = "Cannot read " + c.path.string() + ": " + c.reason;
        IniFile ini(c.path);
        const testing_support::ReadMeter meter;
        EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
        EXPECT_EQ(ini.ReadInt("S", "K", 7), 7);
        EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
        EXPECT_EQ(ini.LastError(), expected);
        EXPECT_FALSE(ini.WriteString("S", "K", "v"));
        EXPECT_EQ(ini.LastError(), expected);
        EXPECT_FALSE(ini.DeleteKey("S", "K"));
        EXPECT_TRUE(c.Unchanged());
    }

    // A missing file is no failure.
    IniFile absent(folder / "absent.ini");
    EXPECT_EQ(absent.ReadString("S", "K", "dflt"), "dflt");
    EXPECT_EQ(absent.LastError(), "");
}

}  // namespace
}  // namespace platform
