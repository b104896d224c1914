#include "platform/RegularFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_test::Contents;
using platform_test::WriteBytes;
using testing_support::TempFolder;

// Every kind of file that is not a regular one is refused at once, for
// reading and for appending alike, and stays as it was: a blocking open of
// the FIFO (no partner ever comes) would hang the test.
TEST(RegularFileTest, OnlyARegularFileOpensAndNothingElseIsWaitedOn) {
    TempFolder folder;
    WriteBytes(folder / "plain.txt", "kept");
    fs::create_symlink("plain.txt", folder / "link.txt");
    testing_support::MakeFifo(folder / "fifo");
    fs::create_symlink("fifo", folder / "fifo-link");
    testing_support::MakeSocket(folder / "socket");
    fs::create_directory(folder / "folder");
    const struct {
        const char* name;
        const char* reason;  // nullptr: opens
    } cases[] = {
        {"plain.txt", nullptr},
        {"link.txt", nullptr},  // a link to a regular file is followed
        {"fifo", "not a regular file"},
        {"fifo-link", "not a regular file"},
        {"socket", "not a regular file"},
        {"folder", "Is a directory"},
        {"absent", "No such file or directory"},
    };
    for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flags == O_RDONLY ? " for reading" : " for appending"));
            const RegularFile file = RegularFile::Open(folder / c.name, flags);
            EXPECT_EQ(file.IsOpen(), c.reason == nullptr);
            EXPECT_EQ(file.Reason(), c.reason == nullptr ? "" : c.reason);
            EXPECT_EQ(file.Missing(), std::string(c.name) == "absent");
        }
    }
    EXPECT_EQ(Contents(folder / "plain.txt"), "kept");
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_socket(folder / "socket"));
    EXPECT_FALSE(fs::exists(folder / "absent"));
}

// A FIFO with a reader would take an append without waiting; it is still
// refused, by what the open file is.
TEST(RegularFileTest, AFifoWithAPartnerIsRefusedToo) {
    TempFolder folder;
    const fs::path fifo = testing_support::MakeFifo(folder / "KeyRecord.txt");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const RegularFile file = RegularFile::Open(fifo, O_WRONLY | O_APPEND);
    ::close(reader);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Reason(), "not a regular file");
}

TEST(RegularFileTest, CreatesAFileOnlyWhereNothingIs) {
    TempFolder folder;
    RegularFile created = RegularFile::Open(folder / "new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(created.IsOpen()) << created.Reason();
    ASSERT_EQ(::write(created.Descriptor(), "ab", 2), 2);
    EXPECT_EQ(created.Close(), 0);
    EXPECT_EQ(Contents(folder / "new.txt"), "ab");
    EXPECT_EQ(fs::status(folder / "new.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(RegularFile::Open(folder / "new.txt", O_WRONLY | O_CREAT | O_EXCL).Reason(), "File exists");
    testing_support::MakeFifo(folder / "fifo");
    EXPECT_EQ(RegularFile::Open(folder / "fifo", O_WRONLY | O_CREAT).Reason(), "not a regular file");
}

}  // namespace
}  // namespace platform
