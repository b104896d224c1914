/*
 * Checks how NewestFirmwareFile picks a file from the folder of a given path. A NewestFileSource
 * supplies two callbacks: one lists the names in a folder, the other gives a file's size and
 * packed FAT date. This lets the rule run against an in-memory folder or the real disk. The
 * expected rule: the name must contain the marker with exact case, and the file must be readable,
 * larger than 65536 bytes and dated nonzero. The latest date wins, ties go to the name listed
 * first, and no match gives an empty string.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <fstream>
#include <string>
#include <vector>

#include "isp/NewestFirmwareFile.h"
#include "tests/support/TempFolder.h"

namespace {

using vex::FirmwareFileStamp;
using vex::NewestFileSource;
using vex::PackFatDate;

struct Entry {
    std::string name;
    std::optional<FirmwareFileStamp> stamp;  // nothing: cannot be opened
};

// The folder "/fw/" listing its entries in the given order.
NewestFileSource FakeFolder(const std::vector<Entry>& entries) {
    NewestFileSource source;
    // Any folder other than "/fw/" lists nothing, so a nonempty result shows the rule listed the
    // folder of "/fw/Current.H00" with its trailing slash.
    source.list = [entries](const std::string& folder) {
        std::vector<std::string> names;
        if (folder == "/fw/")
            for (const auto& entry : entries) names.push_back(entry.name);
        return names;
    };
    // Paths match as whole strings; an unlisted path gets no stamp, the same as an unreadable
    // file.
    source.stamp = [entries](const std::string& path) -> std::optional<FirmwareFileStamp> {
        for (const auto& entry : entries)
            if ("/fw/" + entry.name == path) return entry.stamp;
        return std::nullopt;
    };
    return source;
}

// One byte over 64 KB, the smallest size that still counts, since a file of exactly 65536 bytes is
// skipped.
constexpr std::uint64_t kBig = 65537;
const std::uint32_t k2020 = PackFatDate(2020, 5, 1, 12, 0, 0);
const std::uint32_t k2021 = PackFatDate(2021, 5, 1, 12, 0, 0);
const std::uint32_t k2050 = PackFatDate(2050, 1, 1, 0, 0, 0);  // top bit set

TEST(NewestFirmwareFileTest, PackFatDateLayout) {
    // The year minus 1980 sits from bit 25, the month from bit 21, the day from 16, the hour from
    // 11 and the minute from 5, with halved seconds in the low five bits, so 1 January 1980 is (1
    // << 21) | (1 << 16) = 0x00210000.
    EXPECT_EQ(PackFatDate(1980, 1, 1, 0, 0, 0), 0x00210000u);
    // Seconds keep two-second steps, so 59 is stored as 29.
    EXPECT_EQ(PackFatDate(2026, 12, 14, 20, 31, 59), (46u << 25) | (12u << 21) | (14u << 16) | (20u << 11) |
                                                          (31u << 5) | 29u);
    // Dates before 1980 or past the seven-bit year range (2108 gives offset 128) pack to 0, a date
    // the rule never picks.
    EXPECT_EQ(PackFatDate(1979, 12, 31, 23, 59, 58), 0u);
    EXPECT_EQ(PackFatDate(2108, 1, 1, 0, 0, 0), 0u);
    // 70 << 25 already passes 0x80000000, and the "dates from 2044 on" case needs such dates to
    // compare as unsigned.
    EXPECT_GT(k2050, 0x80000000u);
}

TEST(NewestFirmwareFileTest, Rule) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* marker;
        const char* expected;
    };
    const Case cases[] = {
        {"newest of two", {{"A.H00", {{kBig, k2020}}}, {"B.H00", {{kBig, k2021}}}}, ".H00", "/fw/B.H00"},
        {"equal dates: first listed", {{"B.H00", {{kBig, k2021}}}, {"A.H00", {{kBig, k2021}}}}, ".H00", "/fw/B.H00"},
        {"marker only contained", {{"Board.H00.bak", {{kBig, k2020}}}}, ".H00", "/fw/Board.H00.bak"},
        {"marker case is exact", {{"Board.h00", {{kBig, k2021}}}, {"Old.H00", {{kBig, k2020}}}}, ".H00", "/fw/Old.H00"},
        {"exactly 64 KB never counts", {{"New.H00", {{65536, k2021}}}, {"Old.H00", {{kBig, k2020}}}}, ".H00",
         "/fw/Old.H00"},
        {"unreadable never counts", {{"New.H00", std::nullopt}, {"Old.H00", {{kBig, k2020}}}}, ".H00", "/fw/Old.H00"},
        {"date 0 never wins", {{"Zero.H00", {{kBig, 0}}}}, ".H00", ""},
        {"dates from 2044 on win too", {{"A.H00", {{kBig, k2021}}}, {"B.H00", {{kBig, k2050}}}}, ".H00", "/fw/B.H00"},
        {"7310 marker", {{"Main.hex", {{kBig, k2020}}}, {"Main.H00", {{kBig, k2021}}}}, ".hex", "/fw/Main.hex"},
        {"nothing counts", {{"Main.H01", {{kBig, k2021}}}}, ".H00", ""},
    };
    // Current.H00 itself is never listed, so the result comes only from the case's entries and
    // marker.
    for (const auto& c : cases)
        EXPECT_EQ(vex::NewestFirmwareFile("/fw/Current.H00", c.marker, FakeFolder(c.entries)), c.expected) << c.what;
}

TEST(NewestFirmwareFileTest, PathWithoutFolderListsNothing) {
    bool listed = false;
    NewestFileSource source = FakeFolder({{"A.H00", {{kBig, k2021}}}});
    source.list = [&](const std::string&) {
        listed = true;
        return std::vector<std::string>{"A.H00"};
    };
    // A path with no folder part yields the empty string before any folder is listed.
    EXPECT_EQ(vex::NewestFirmwareFile("A.H00", ".H00", source), "");
    EXPECT_FALSE(listed);
}

TEST(NewestFirmwareFileTest, RealFilesUseSizeAndLocalWriteTime) {
    testing_support::TempFolder folder;
    const auto write = [&](const std::string& name, size_t size, const QDateTime& when) {
        const std::string path = (folder / name).string();
        // Every byte is 0xFF; only the size and the modification time matter to the stamp.
        std::ofstream(path, std::ios::binary) << std::string(size, '\xFF');
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Both times have even seconds, so the packed date can match them exactly despite the
    // two-second steps.
    const QDateTime older(QDate(2024, 3, 9), QTime(8, 15, 42));
    const QDateTime newer(QDate(2025, 7, 1), QTime(23, 59, 58));
    write("Old.H00", 70000, older);
    write("Small.H00", 65536, newer);
    write("New.H00", 65537, newer);
    // A directory whose name holds the marker must not count, even though it shows up in the
    // listing.
    std::filesystem::create_directory(folder / "Dir.H00");

    const auto source = NewestFileSource::Real();
    const auto stamp = source.stamp((folder / "Old.H00").string());
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, 70000u);
    // The packed date follows the local modification time field for field.
    EXPECT_EQ(stamp->fatDate, PackFatDate(2024, 3, 9, 8, 15, 42));
    EXPECT_FALSE(source.stamp((folder / "Dir.H00").string()).has_value());
    EXPECT_FALSE(source.stamp((folder / "Missing.H00").string()).has_value());

    // The field's file need not exist, since only its folder is searched. Old.H00 is bigger but
    // older and Small.H00 is newer but exactly 64 KB, so New.H00 wins.
    const std::string field = (folder / "Whatever.H00").string();
    EXPECT_EQ(vex::NewestFirmwareFile(field, ".H00"), (folder / "New.H00").string());
}

}  // namespace
