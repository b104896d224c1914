/*
 * Tests Registry, which keeps string, dword and binary values under named keys in a text file of
 * "[key]" headers and "name"=type:data lines. A second instance on the same path reads what the
 * first one wrote, so each change has to reach the file. Key and value names match without regard
 * to case but keep their first spelling. Corrupt lines are skipped and dropped on the next
 * rewrite. A refused change leaves the file untouched. A path that cannot be read as a registry
 * file reads as empty, and LastError says why.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

using platform_test::Contents;
using testing_support::TempFolder;
using platform_test::WriteBytes;

// The key holds spaces, so a header is taken whole between its brackets.
constexpr char kKey[] = "Quorvex BenchDesk Configuration Parameters";

TEST(RegistryTest, ValuesOfEveryTypeSurviveTheFileAndASecondInstance) {
    TempFolder folder;
    Registry writer(folder / "registry.txt");
    // The strings hold quotes, backslashes, CR and LF, a NUL and other control bytes, and high
    // bytes. The NUL string is built with an explicit length of 11 so it is not cut at the NUL.
    const std::string awkward[] = {
        "",
        "C:\\bench\\help.chm",
        "say \"hi\"",
        "two\r\nlines\n",
        std::string("nul\0byte\x01\x1f\x7f", 11),
        "\\x41 is not an escape here\\",
        "B\xA6\x57 \xE4\xB8\xAD tab\tend ",
    };
    for (size_t i = 0; i < std::size(awkward); ++i) {
        ASSERT_TRUE(writer.SetString(kKey, "Text " + std::to_string(i), awkward[i])) << writer.LastError();
    }
    ASSERT_TRUE(writer.SetDword(kKey, "Communication Type", 3));
    ASSERT_TRUE(writer.SetDword(kKey, "Max", 0xFFFFFFFFu));
    ASSERT_TRUE(writer.SetBinary(kKey, "Blob", {0x01, 0x02, 0xFF, 0x00}));
    // An empty binary value is stored and reads back as an empty vector, not as nullopt.
    ASSERT_TRUE(writer.SetBinary(kKey, "Nothing", {}));
    // Brackets, quotes and "=" inside a key or value name must not end the header or the name.
    ASSERT_TRUE(writer.SetString("Other\\Key [x]", "\"name\"=odd", "v"));

    const Registry reader(folder / "registry.txt");
    for (size_t i = 0; i < std::size(awkward); ++i) {
        EXPECT_EQ(reader.GetString(kKey, "Text " + std::to_string(i)), awkward[i]) << i;
    }
    EXPECT_EQ(reader.GetDword(kKey, "Communication Type"), 3u);
    EXPECT_EQ(reader.GetDword(kKey, "Max"), 0xFFFFFFFFu);
    EXPECT_EQ(reader.GetBinary(kKey, "Blob"), (std::vector<uint8_t>{0x01, 0x02, 0xFF, 0x00}));
    EXPECT_EQ(reader.GetBinary(kKey, "Nothing"), std::vector<uint8_t>{});
    EXPECT_EQ(reader.GetString("other\\KEY [X]", "\"NAME\"=odd"), "v");

    // Another type, or nothing there, is no value.
    EXPECT_EQ(reader.GetString(kKey, "Communication Type"), std::nullopt);
    EXPECT_EQ(reader.GetDword(kKey, "Blob"), std::nullopt);
    EXPECT_EQ(reader.GetBinary(kKey, "Text 0"), std::nullopt);
    EXPECT_EQ(reader.GetDword("No Such Key", "Max"), std::nullopt);
    EXPECT_EQ(Registry(folder / "absent.txt").GetDword(kKey, "Max"), std::nullopt);

    // One value per line: nothing written may break a line.
    const std::string text = Contents(folder / "registry.txt");
    // No CR appears anywhere, so lines end in LF alone and the CR/LF inside a value is written
    // escaped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);
    // A dword is eight lowercase hex digits, and binary data is two-digit lowercase hex bytes
    // joined by commas.
    EXPECT_NE(text.find("\"Communication Type\"=dword:00000003\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Blob\"=binary:01,02,ff,00\n"), std::string::npos) << text;
}

TEST(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    TempFolder folder;
    Registry registry(folder / "registry.txt");
    ASSERT_TRUE(registry.SetDword(kKey, "Communication Type", 1));
    // The differently spelled key and name overwrite the first value. The file keeps the first
    // spelling, as the expected contents below show.
    ASSERT_TRUE(registry.SetDword("QUORVEX benchdesk configuration parameters", "COMMUNICATION TYPE", 2));
    EXPECT_EQ(registry.GetDword(kKey, "communication type"), 2u);
    ASSERT_TRUE(registry.SetString(kKey, "communication type", "now text"));  // a value may change type
    EXPECT_EQ(registry.GetDword(kKey, "Communication Type"), std::nullopt);
    EXPECT_EQ(Contents(folder / "registry.txt"),
              "[Quorvex BenchDesk Configuration Parameters]\n"
              "\"Communication Type\"=string:\"now text\"\n");

    ASSERT_TRUE(registry.DeleteValue(kKey, "COMMUNICATION type")) << registry.LastError();
    EXPECT_EQ(registry.GetString(kKey, "Communication Type"), std::nullopt);
    // Deleting a value or key that is not there still succeeds.
    EXPECT_TRUE(registry.DeleteValue(kKey, "Never There"));
    EXPECT_TRUE(registry.DeleteValue("No Key", "Never There"));
}

TEST(RegistryTest, CorruptLinesAreSkippedAndTheRestRead) {
    TempFolder folder;
    // Every line ends in CRLF except "Last", and all of them are accepted. The corrupt lines are:
    // a value before any key, nine dword digits, a non-hex digit, an unclosed quote, the unknown
    // escape \q, a cut \x escape, text after the value, a one-digit byte, an unknown type, and an
    // unquoted name. The comment line is ignored and the spaces around "Spaced" are allowed.
    // Values after the unclosed "[Broken" header are lost until the next valid header.
    WriteBytes(folder / "registry.txt",
               "\"Orphan\"=dword:00000001\r\n"  // before any key
               "[Bench]\r\n"
               "\"Good\"=dword:0000002a\r\n"
               "\"Too long\"=dword:123456789\r\n"
               "\"Not hex\"=dword:12g4\r\n"
               "\"Open=string:\"x\"\r\n"
               "\"Bad escape\"=string:\"a\\qb\"\r\n"
               "\"Cut escape\"=string:\"a\\x4\"\r\n"
               "\"Trailing\"=string:\"a\" junk\r\n"
               "\"Bytes\"=binary:01,2,03\r\n"
               "\"Kind\"=float:1.5\r\n"
               "no quotes=dword:00000001\r\n"
               "; comment\r\n"
               "  \"Spaced\" = string:\"ok\"  \r\n"
               "\"Last\"=binary:0A,0b\n"
               "[Broken\r\n"
               "\"Lost\"=dword:00000001\r\n"
               "[bench]\r\n"
               "\"good\"=dword:00000007\r\n");
    Registry registry(folder / "registry.txt");
    // "[bench]" is the same key as "[Bench]", so its "good" replaces 0x2a.
    EXPECT_EQ(registry.GetDword("Bench", "Good"), 7u);  // named again later: the later data counts
    EXPECT_EQ(registry.GetString("Bench", "Spaced"), "ok");
    EXPECT_EQ(registry.GetBinary("Bench", "Last"), (std::vector<uint8_t>{0x0A, 0x0B}));
    for (const char* corrupt : {"Too long", "Not hex", "Open", "Bad escape", "Cut escape", "Trailing", "Kind"}) {
        EXPECT_EQ(registry.GetDword("Bench", corrupt), std::nullopt) << corrupt;
        EXPECT_EQ(registry.GetString("Bench", corrupt), std::nullopt) << corrupt;
    }
    EXPECT_EQ(registry.GetBinary("Bench", "Bytes"), std::nullopt);
    EXPECT_EQ(registry.GetDword("Broken", "Lost"), std::nullopt);

    // A change rewrites the file from what could be read.
    ASSERT_TRUE(registry.SetDword("Bench", "New", 1)) << registry.LastError();
    // The rewrite keeps only the values that read well, in their first spelling, with LF endings
    // and lowercase hex.
    EXPECT_EQ(Contents(folder / "registry.txt"),
              "[Bench]\n"
              "\"Good\"=dword:00000007\n"
              "\"Spaced\"=string:\"ok\"\n"
              "\"Last\"=binary:0a,0b\n"
              "\"New\"=dword:00000001\n");
}

TEST(RegistryTest, RefusedChangesLeaveTheFileAlone) {
    TempFolder folder;
    Registry registry(folder / "registry.txt");
    ASSERT_TRUE(registry.SetDword(kKey, "Keep", 5));
    const std::string before = Contents(folder / "registry.txt");
    // An empty key and a key with a line break are refused, and LastError names the file.
    EXPECT_FALSE(registry.SetDword("", "X", 1));
    EXPECT_FALSE(registry.SetDword("Two\nLines", "X", 1));
    EXPECT_NE(registry.LastError().find("registry.txt"), std::string::npos) << registry.LastError();
    EXPECT_EQ(Contents(folder / "registry.txt"), before);

    std::filesystem::create_directory(folder / "dir.txt");
    Registry onFolder(folder / "dir.txt");
    EXPECT_FALSE(onFolder.SetDword(kKey, "X", 1));
    EXPECT_NE(onFolder.LastError().find("dir.txt"), std::string::npos) << onFolder.LastError();
}

// registry.txt that is there but no registry file to read (a folder, a
// FIFO no one writes, a 1 GB file whose head would read as a value): every
// value reads as missing at once, without reading it, LastError says why,
// and no change replaces it.
TEST(RegistryTest, AnUnreadableFileReadsAsEmptyAndIsNotReplaced) {
    TempFolder folder;
    const std::string head = std::string("[") + kKey + "]\n\"Old\"=dword:00000001\n";
    // Each case gives a path, the reason expected in the message, and a check that the file is
    // unchanged. The head holds a valid "Old" value, so a Get that did read the data would find
    // it.
    for (const auto& c : testing_support::MakeUnreadableSettingsFiles(folder.path(), ".txt", head)) {
        SCOPED_TRACE(c.path.filename().string());
        const std::string expected = "Cannot read " + c.path.string() + ": " + c.reason;
        Registry registry(c.path);
        const testing_support::ReadMeter meter;
        EXPECT_EQ(registry.GetDword(kKey, "Old"), std::nullopt);
        EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
        // The message from the failed read stays after SetDword fails.
        EXPECT_EQ(registry.LastError(), expected);
        EXPECT_FALSE(registry.SetDword(kKey, "New", 2));
        EXPECT_EQ(registry.LastError(), expected);
        // Deleting fails here, unlike the successful deletes of absent values above.
        EXPECT_FALSE(registry.DeleteValue(kKey, "Old"));
        EXPECT_TRUE(c.Unchanged());
    }
}

}  // namespace
}  // namespace platform
