/*
 * Tests WriteFileAtomically, CanWriteFileAtomically, ReadWholeFile and ReadFileIfPresent in a
 * fresh temporary folder. A write must replace a regular file's content, keep its permissions and
 * the link that names it, and refuse FIFOs, sockets and folders. On failure it must leave the old
 * file and no temporary file behind. The write check must give the same message as the write
 * without changing the folder. Reads take a byte limit, refuse anything but a regular file, and
 * keep the caller's buffer when they fail. Permission cases run through RunUnprivileged, which
 * returns the call's answer as a string.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_test::Contents;
using platform_test::RunUnprivileged;
using testing_support::TempFolder;
using platform_test::WriteBytes;

TEST(AtomicFileTest, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder folder;
    const fs::path file = folder / "settings.ini";
    std::string error;
    // The first content holds a NUL, a CR and an LF; the length-taking constructor keeps all 8
    // bytes.
    ASSERT_TRUE(WriteFileAtomically(file, std::string("first\0\r\n", 8), &error)) << error;
    // Mode 0640, set between the two writes, must survive the next replace.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(file, "second", &error)) << error;
    EXPECT_EQ(Contents(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(file, "", &error)) << error;
    EXPECT_EQ(Contents(file), "");
    // Only the target is left in the folder, so no temporary file remains.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.ini"});

    std::string read = "untouched";
    // Reading the empty file replaces the buffer's old text with nothing.
    EXPECT_TRUE(ReadWholeFile(file, read, &error, 1024));
    EXPECT_EQ(read, "");
}

TEST(AtomicFileTest, ReplacesTheFileALinkPointsAtAndKeepsTheLink) {
    TempFolder folder;
    WriteBytes(folder / "real.txt", "old");
    fs::create_symlink("real.txt", folder / "link.txt");
    std::string error;
    // The write goes through the link to real.txt, and the link itself is not turned into a
    // regular file.
    ASSERT_TRUE(WriteFileAtomically(folder / "link.txt", "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(Contents(folder / "real.txt"), "new");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

// Nothing but a regular file is replaced, whether the path names the thing
// itself or a link to it: the FIFO, socket and folder stay, the link stays a
// link, no temporary file is left, and the check before a run says the same.
TEST(AtomicFileTest, OnlyARegularFileIsReplacedEvenThroughALink) {
    TempFolder folder;
    testing_support::MakeFifo(folder / "fifo");
    testing_support::MakeSocket(folder / "socket");
    fs::create_directory(folder / "folder");
    for (const char* target : {"fifo", "socket", "folder"}) {
        fs::create_symlink(target, folder / (std::string(target) + "-link"));
    }
    const std::vector<std::string> before = folder.Names();
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo", "not a regular file"},   {"fifo-link", "not a regular file"},
        {"socket", "not a regular file"}, {"socket-link", "not a regular file"},
        {"folder", "it is a folder"},     {"folder-link", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        // The message is fixed: "Cannot write", the path as given, then the reason; a folder gets
        // a reason of its own.
        const std::string expected = "Cannot write " + path.string() + ": " + c.reason;
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(path, "bytes", &error));
        EXPECT_EQ(error, expected);
        // Cleared so that the check must fill in the message itself.
        error.clear();
        EXPECT_FALSE(CanWriteFileAtomically(path, &error));
        EXPECT_EQ(error, expected);
    }
    EXPECT_EQ(folder.Names(), before);
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_socket(folder / "socket"));
    EXPECT_TRUE(fs::is_symlink(folder / "fifo-link"));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
}

TEST(AtomicFileTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    TempFolder folder;
    std::string error;

    // The target is a folder.
    fs::create_directory(folder / "target");
    WriteBytes(folder / "target" / "inside", "kept");
    EXPECT_FALSE(WriteFileAtomically(folder / "target", "bytes", &error));
    // The error names the folder path, and the folder's contents stay as they were.
    EXPECT_NE(error.find((folder / "target").string()), std::string::npos) << error;
    EXPECT_EQ(Contents(folder / "target" / "inside"), "kept");

    // The folder does not exist.
    error.clear();
    EXPECT_FALSE(WriteFileAtomically(folder / "nowhere" / "f.txt", "bytes", &error));
    EXPECT_NE(error.find("nowhere/f.txt"), std::string::npos) << error;
    // The failed write in a missing folder created neither the folder nor any file.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"target"});

    // The folder is not writable (by a user other than root).
    fs::create_directory(folder / "locked");
    WriteBytes(folder / "locked" / "old.txt", "old bytes");
    // Mode 0555 lets the folder be read and searched but not written, so nothing new can be
    // created next to old.txt.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path locked = folder / "locked" / "old.txt";
    // Run without privileges, since root passes permission checks; the lambda returns "written" or
    // the error text.
    const std::string childError = RunUnprivileged([&] {
        std::string message;
        return WriteFileAtomically(locked, "new bytes", &message) ? std::string("written") : message;
    });
    EXPECT_NE(childError.find(locked.string()), std::string::npos) << childError;
    EXPECT_NE(childError.find("Permission denied"), std::string::npos) << childError;
    EXPECT_EQ(Contents(locked), "old bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "locked")) ++entries;
    // Only old.txt remains in the locked folder.
    EXPECT_EQ(entries, 1u);
}

// The check before a long run answers as the write would, and creates,
// changes or leaves nothing.
TEST(AtomicFileTest, TheWriteCheckAnswersAsTheWriteWouldAndTouchesNothing) {
    TempFolder folder;
    fs::create_directory(folder / "target");
    WriteBytes(folder / "old.txt", "old bytes");
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::string> before = folder.Names();
    const struct {
        fs::path path;
        bool unprivileged;
        const char* reason;  // nullptr: writable
    } cases[] = {
        {folder / "new.txt", false, nullptr},
        {folder / "old.txt", false, nullptr},
        {folder / "target", false, "it is a folder"},
        {folder / "nowhere" / "f.txt", false, "No such file or directory"},
        {folder / "locked" / "f.txt", true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto check = [&] {
            std::string error;
            return CanWriteFileAtomically(c.path, &error) ? std::string("writable") : error;
        };
        // Only the locked case runs unprivileged; the others answer in this process.
        const std::string answer = c.unprivileged ? RunUnprivileged(check) : check();
        if (c.reason == nullptr) {
            EXPECT_EQ(answer, "writable");
        } else {
            // rfind at position 0 checks that the answer starts with "Cannot write", the path and
            // a colon.
            EXPECT_EQ(answer.rfind("Cannot write " + c.path.string() + ": ", 0), 0u) << answer;
            EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
        }
    }
    // After every check the folder lists as before, old.txt is unchanged and the locked folder is
    // still empty.
    EXPECT_EQ(folder.Names(), before);
    EXPECT_EQ(Contents(folder / "old.txt"), "old bytes");
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

// In a sticky folder another user may create a file but not replace root's:
// the temporary file is written and then the rename fails.
TEST(AtomicFileTest, AFailedRenameRemovesTheTemporaryFile) {
    // Root must own the file that the unprivileged child then fails to replace.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file another user cannot replace";
    TempFolder folder;
    fs::create_directory(folder / "shared");
    // Mode 1777: anyone may create entries, but only an entry's owner may remove or replace it.
    fs::permissions(folder / "shared", fs::perms::all | fs::perms::sticky_bit);
    const fs::path file = folder / "shared" / "old.txt";
    WriteBytes(file, "old bytes");
    const std::string childError = RunUnprivileged([&] {
        std::string message;
        return WriteFileAtomically(file, "new bytes", &message) ? std::string("written") : message;
    });
    // The error names the file and says the replace failed. The folder holds only old.txt, so the
    // temporary file that was written has been removed.
    EXPECT_NE(childError.find(file.string() + ": cannot replace it"), std::string::npos) << childError;
    EXPECT_EQ(Contents(file), "old bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "shared")) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(AtomicFileTest, ReadFailuresNameTheFileAndKeepTheBuffer) {
    TempFolder folder;
    std::string out = "before";
    std::string error;
    EXPECT_FALSE(ReadWholeFile(folder / "absent.txt", out, &error, 1024));
    // The message joins the path with the system's reason text.
    EXPECT_NE(error.find("absent.txt: No such file or directory"), std::string::npos) << error;
    // A folder fails to read as well, and neither failure touches out.
    EXPECT_FALSE(ReadWholeFile(folder.path(), out, &error, 1024));
    EXPECT_EQ(out, "before");

    // Only a missing file reads as empty for a change.
    EXPECT_TRUE(ReadFileIfPresent(folder / "absent.txt", out, &error, 1024));
    EXPECT_EQ(out, "");
    out = "before";
    // A folder is still an error for ReadFileIfPresent, and the buffer keeps "before".
    EXPECT_FALSE(ReadFileIfPresent(folder.path(), out, &error, 1024));
    EXPECT_EQ(out, "before");
}

TEST(AtomicFileTest, AReadWithALimitRefusesALargerFileOrStream) {
    TempFolder folder;
    WriteBytes(folder / "ten.txt", "0123456789");
    std::string out = "before";
    std::string error;
    // The limit is inclusive: a ten-byte file passes a limit of 10.
    EXPECT_TRUE(ReadWholeFile(folder / "ten.txt", out, &error, 10));
    EXPECT_EQ(out, "0123456789");
    out = "before";
    EXPECT_FALSE(ReadWholeFile(folder / "ten.txt", out, &error, 9));
    // One byte over the limit gives this exact message and keeps the buffer.
    EXPECT_EQ(error, "Cannot read " + (folder / "ten.txt").string() + ": larger than 9 bytes");
    EXPECT_EQ(out, "before");
}

TEST(AtomicFileTest, AReadRefusesAFifoOrDeviceWithoutWaitingOnIt) {
    TempFolder folder;
    const fs::path fifo = folder / "pipe.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string out = "before";
    std::string error;
    // No writer ever opens the FIFO: a blocking open would never return.
    EXPECT_FALSE(ReadWholeFile(fifo, out, &error, 1024));
    EXPECT_EQ(error, "Cannot read " + fifo.string() + ": not a regular file");
    // A character device is refused by the same check, even with a large limit.
    EXPECT_FALSE(ReadWholeFile("/dev/zero", out, &error, 100000));
    EXPECT_EQ(error, "Cannot read /dev/zero: not a regular file");
    EXPECT_EQ(out, "before");
}

}  // namespace
}  // namespace platform
