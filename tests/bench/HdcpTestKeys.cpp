// HDCP key files: reading, the next name, the search of the key folder and
// the key record. All keys here are made up.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/bench/HdcpTestSupport.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"
#include "tools/HdcpKeys.h"

namespace {

using namespace testing_support;

TEST(HdcpKeysTest, ParseTable) {
    const MadeUpKey key(3);
    std::string records335;
    for (int i = 0; i < 335; ++i) records335 += "00 w\n";
    std::string oddRecords = "1A5 word\n0x1F " + std::string(300, 'q') + "\n";
    for (int i = 2; i < 336; ++i) oddRecords += "0 x\n";
    std::string badRecord = key.Text("");
    badRecord[0] = badRecord[1] = 'z';
    const struct {
        const char* name;
        std::string text;
        bool ok;
        std::optional<uint8_t> byte0, byte1;
    } cases[] = {
        {"336 records and no values", key.Text(""), true, key.bytes[0], key.bytes[1]},
        {"336 records and 40 values", key.Text(key.values), true, key.bytes[0], key.bytes[1]},
        {"335 records", records335, false, {}, {}},
        {"a record that is no hex number", badRecord, false, {}, {}},
        {"1A5 and a 0x number with a long word", oddRecords, true, 0xA5, 0x1F},
        {"a word missing at the end", key.Text("").substr(0, key.Text("").size() - 6), false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vex::HdcpKeyData data;
        data.HdcpKeyBytes.fill(0x77);
        data.HdcpKeyValues.fill(0x77);
        data.HdcpKeySum = 1234;
        EXPECT_EQ(vex::HdcpParseKeyFile(c.text, data), c.ok);
        if (!c.ok) {
            // Nothing changes.
            EXPECT_EQ(data.HdcpKeyBytes[0], 0x77);
            EXPECT_EQ(data.HdcpKeySum, 1234u);
            continue;
        }
        EXPECT_EQ(data.HdcpKeyBytes[0], *c.byte0);
        EXPECT_EQ(data.HdcpKeyBytes[1], *c.byte1);
        EXPECT_EQ(data.HdcpKeySum, data.Sum());
    }
}

// Values the file does not give are 0, not those of the key read before.
TEST(HdcpKeysTest, AShortValueListLeavesTheRestZero) {
    const MadeUpKey key(5);
    vex::HdcpKeyData data;
    ASSERT_TRUE(vex::HdcpParseKeyFile(key.Text(key.values), data));
    ASSERT_TRUE(vex::HdcpParseKeyFile(key.Text("A B C"), data));
    EXPECT_EQ(data.HdcpKeyValues[0], 'A');
    EXPECT_EQ(data.HdcpKeyValues[2], 'C');
    for (size_t i = 3; i < data.HdcpKeyValues.size(); ++i) EXPECT_EQ(data.HdcpKeyValues[i], 0) << i;
    EXPECT_EQ(data.HdcpKeySum, key.KeySum() + 'A' + 'B' + 'C');
}

TEST(HdcpKeysTest, NextNames) {
    const struct {
        const char* name;
        std::optional<std::string> next;
    } cases[] = {
        {"hdcpkey_00000009.txt", "hdcpkey_00000010.txt"},
        {"hdcpkey_00000099.txt", "hdcpkey_00000100.txt"},
        {"HDCPKEY_00000001.TXT", "hdcpkey_00000002.txt"},
        {"hdcpkey_99999998.txt", "hdcpkey_99999999.txt"},
        {"hdcpkey_99999999.txt", std::nullopt},
        {"hdcpkey_0000000a.txt", std::nullopt},
        {"hdcpkey_1.txt", std::nullopt},
        {"hdcpkey_00000001.bin", std::nullopt},
        {"xhdcpkey_00000001.txt", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vex::HdcpNextKeyName(c.name), c.next) << c.name;
}

TEST(HdcpKeysTest, ChecksumTextIsTheLow16Bits) {
    EXPECT_EQ(vex::HdcpChecksumText(0x12345), "2345");
    EXPECT_EQ(vex::HdcpChecksumText(0x00A0), "00A0");
}

// The search takes the lowest loadable name in any case and skips files
// that do not parse or do not match.
TEST(HdcpKeysTest, FindSkipsUnparsableFilesAndTakesTheLowestNumber) {
    TempFolder folder;
    const MadeUpKey two(2), three(3);
    WriteBytes(folder / "hdcpkey_00000001.txt", "00 w\n");
    WriteBytes(folder / "HDCPKEY_00000003.TXT", three.Text(three.values));
    WriteBytes(folder / "Hdcpkey_00000002.txt", two.Text(two.values));
    WriteBytes(folder / "hdcpkey_000000001.txt", two.Text(two.values));
    std::filesystem::create_directory(folder / "hdcpkey_00000000.txt");
    vex::HdcpKeyData data;
    EXPECT_EQ(vex::HdcpFindKeyFile(folder.path(), data), "Hdcpkey_00000002.txt");
    EXPECT_EQ(data.HdcpKeyBytes, two.bytes);
    EXPECT_EQ(data.name, "Hdcpkey_00000002.txt");

    TempFolder empty;
    EXPECT_EQ(vex::HdcpFindKeyFile(empty.path(), data), std::nullopt);
}

// A lower-cased name opens the file as spelled on disk; a name without the
// word is refused even when the file exists.
TEST(HdcpKeysTest, LoadByNameFindsTheSpellingOnDisk) {
    TempFolder folder;
    const MadeUpKey key(4);
    WriteBytes(folder / "HDCPKEY_00000004.TXT", key.Text(key.values));
    WriteBytes(folder / "key4.txt", key.Text(key.values));
    vex::HdcpKeyData data;
    std::filesystem::path onDisk;
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "hdcpkey_00000004.txt", data, &onDisk), vex::HdcpLoad::Loaded);
    EXPECT_EQ(onDisk, folder / "HDCPKEY_00000004.TXT");
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "key4.txt", data), vex::HdcpLoad::Illegal);
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "hdcpkey_00000005.txt", data), vex::HdcpLoad::Missing);
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "../hdcpkey_00000004.txt", data), vex::HdcpLoad::Missing);
}

// A FIFO in a key file's place, or a huge file, is refused without a byte
// read (a stream would wait on the one and take in the other whole).
TEST(HdcpKeysTest, AFifoOrAHugeFileIsRefusedUnread) {
    TempFolder folder;
    const std::filesystem::path fifo = MakeFifo(folder / "hdcpkey_00000001.txt");
    std::filesystem::create_symlink(fifo, folder / "hdcpkey_00000002.txt");
    MakeSparseFile(folder / "hdcpkey_00000003.txt");
    vex::HdcpKeyData data;
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "hdcpkey_00000001.txt", data), vex::HdcpLoad::Missing);
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "hdcpkey_00000002.txt", data), vex::HdcpLoad::Missing);
    EXPECT_EQ(vex::HdcpLoadKeyFile(folder.path(), "hdcpkey_00000003.txt", data), vex::HdcpLoad::Illegal);
    EXPECT_EQ(vex::HdcpFindKeyFile(folder.path(), data), std::nullopt);
}

TEST(HdcpKeysTest, RecordLinesAreAppended) {
    TempFolder folder;
    using Append = vex::HdcpRecordAppend;
    EXPECT_EQ(vex::HdcpAppendKeyRecord(folder.path(), {"hdcpkey_00000001.txt", "1A2B", "14/12/2026", "17:30:00", true})
                  .result,
              Append::Appended);
    EXPECT_EQ(vex::HdcpAppendKeyRecord(folder.path(), {"hdcpkey_00000002.txt", "0000", "d", "t", false}).result,
              Append::Appended);
    EXPECT_EQ(Contents(folder / "KeyRecord.txt"),
              "hdcpkey_00000001.txt\t1A2B\t14/12/2026\t17:30:00\tOK\nhdcpkey_00000002.txt\t0000\td\tt\tNG\n");
    std::filesystem::remove(folder / "KeyRecord.txt");
    std::filesystem::create_directory(folder / "KeyRecord.txt");
    const Append refused = vex::HdcpAppendKeyRecord(folder.path(), {"n", "0000", "d", "t", true});
    EXPECT_EQ(refused.result, Append::Unchanged);
    EXPECT_EQ(refused.reason, "Is a directory");
}

// A full disk takes part of the line and then refuses the rest: the part is
// cut back off, so the record is byte for byte as before, and a file the
// append created is gone again.
TEST(HdcpKeysTest, AnAppendThatFailsPartWayLeavesTheRecordAsItWas) {
    TempFolder folder;
    const std::string before = "hdcpkey_00000001.txt\t1A2B\td\tt\tOK\n";
    WriteBytes(folder / "KeyRecord.txt", before);
    const vex::HdcpRecordLine line{"hdcpkey_00000002.txt", "3C4D", "14/12/2026", "17:30:00", true};
    vex::HdcpRecordAppend full;
    {
        testing_support::FileSizeLimit disk(before.size() + 10);
        full = vex::HdcpAppendKeyRecord(folder.path(), line);
    }
    EXPECT_EQ(full.result, vex::HdcpRecordAppend::Unchanged);
    EXPECT_EQ(full.reason, "File too large");
    EXPECT_EQ(Contents(folder / "KeyRecord.txt"), before);

    std::filesystem::remove(folder / "KeyRecord.txt");
    {
        testing_support::FileSizeLimit disk(10);
        full = vex::HdcpAppendKeyRecord(folder.path(), line);
    }
    EXPECT_EQ(full.result, vex::HdcpRecordAppend::Unchanged);
    EXPECT_FALSE(std::filesystem::exists(folder / "KeyRecord.txt"));

    // The next append, with room, adds its whole line after the old ones.
    WriteBytes(folder / "KeyRecord.txt", before);
    EXPECT_EQ(vex::HdcpAppendKeyRecord(folder.path(), line).result, vex::HdcpRecordAppend::Appended);
    EXPECT_EQ(Contents(folder / "KeyRecord.txt"), before + "hdcpkey_00000002.txt\t3C4D\t14/12/2026\t17:30:00\tOK\n");
}

}  // namespace
