// Compiled help files through the help reader the build made, on the
// project's own fixture (tests/fixtures/help): the context map, pages by
// path, and files that are missing, not help files, cut short or damaged.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/HelpViewer.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/ProcessGone.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::HelpViewer;
using testing_support::BuiltHelpReader;

const std::filesystem::path kFixture = testing_support::HelpFixture();

TEST(HelpViewer, ContextNumbersMapToTheirPages) {
    HelpViewer help(BuiltHelpReader());
    std::string error;
    ASSERT_TRUE(help.Open(kFixture, &error)) << error;
    EXPECT_EQ(help.Title(), "Bench Register Help");
    EXPECT_EQ(help.DefaultPage(), "/start.htm");

    struct Case {
        uint32_t context;
        std::optional<std::string> page;
        const char* heading;
    };
    const Case cases[] = {
        {0x6001A, "/reg-6001a.htm", "<h1>Register 0x1A: output timing</h1>"},
        {0x60031, "/reg-60031.htm", "<h1>Register 0x31: input format</h1>"},
        {0xA0031, "/reg-a0031.htm", "<h1>Register 0x31 (slot 10): input format</h1>"},
        {0xA21A0, "/slot10.htm", "<h1>Slot 10 register summary</h1>"},
        {0xB14CA, "/slot11.htm", "<h1>Slot 11 register summary</h1>"},
        {0x6001B, std::nullopt, nullptr},  // a register without a topic
        {0, std::nullopt, nullptr},        // start.htm has no context number
        {0xFFFFFFFF, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(help.TopicOf(c.context), c.page);
        if (!c.page) continue;
        const auto text = help.ReadPage(*c.page);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(c.heading), std::string::npos) << *text;
    }
}

TEST(HelpViewer, PagesAreFoundByTheirPathInsideTheFileOnly) {
    HelpViewer help(BuiltHelpReader());
    ASSERT_TRUE(help.Open(kFixture, nullptr));
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"start.htm", true},
        {"/start.htm", true},
        {"./sub/../start.htm", true},
        {"START.HTM", true},
        {"start.htm#intro", true},
        {"missing.htm", false},
        {"../help/start.htm", false},
        {"/../../etc/passwd", false},
        {"", false},
        {"/", false},
        {"fixture.hhp", false},
        {"context.map", false},
    };
    for (const auto& c : cases) EXPECT_EQ(help.ReadPage(c.path).has_value(), c.found) << c.path;
}

TEST(HelpViewer, WhatIsNotAHelpFileFailsAndLeavesNothingOpen) {
    testing_support::TempFolder folder;
    const std::string whole = platform_test::Contents(kFixture);
    ASSERT_GT(whole.size(), 1000u);
    platform_test::WriteBytes(folder / "garbage.chm", std::string(4096, '\x5A'));
    platform_test::WriteBytes(folder / "empty.chm", "");
    platform_test::WriteBytes(folder / "header-only.chm", whole.substr(0, 0x60));
    struct Case {
        std::filesystem::path file;
        const char* why;
    };
    std::vector<Case> cases = {
        {folder / "missing.chm", "no such file"},
        {folder.path(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder / "garbage.chm", "not a compiled help file"},
        {folder / "empty.chm", "not a compiled help file"},
        {folder / "header-only.chm", "not a compiled help file"},
    };
    // The headers whole, the directory (its one 4 KB block from 0xCC on)
    // cut: chmlib opens it and finds none of its objects, so it gives no
    // page at all.
    for (const size_t cut : {0xD0, 1024, 2048, 3072, 4096}) {
        const auto file = folder / ("cut-at-" + std::to_string(cut) + ".chm");
        platform_test::WriteBytes(file, whole.substr(0, cut));
        cases.push_back({file, "not a compiled help file"});
    }
    for (const auto& c : cases) {
        HelpViewer help(BuiltHelpReader());
        ASSERT_TRUE(help.Open(kFixture, nullptr));
        std::string error;
        EXPECT_FALSE(help.Open(c.file, &error)) << c.file;
        EXPECT_EQ(error, "Cannot open the help file " + c.file.string() + ": " + c.why);
        EXPECT_EQ(help.LastError(), error);
        EXPECT_EQ(help.FileDamaged(), std::string(c.why) == "not a compiled help file");
        EXPECT_FALSE(help.IsOpen()) << "the file open before is closed";
        EXPECT_FALSE(help.TopicOf(0x6001A));
        EXPECT_FALSE(help.ReadPage("/start.htm"));
    }
}

// Damaged copies of the help file: cut short, and the inputs fuzzing found
// that end the reader, each cut down to the byte or two that does it (the
// four places in chmlib that end it). Each is refused with the same reason,
// whether chmlib finds the damage or ends on it; only the reader ends, and
// the file read next opens as ever.
TEST(HelpViewer, ADamagedFileIsRefusedAndOnlyItsReaderEnds) {
    using testing_support::HelpFixtureChanged;
    testing_support::TempFolder folder;
    const std::string whole = platform_test::Contents(kFixture);
    const struct {
        const char* name;
        std::string bytes;
        bool readerEnds;
    } cases[] = {
        {"cut-in-half.chm", whole.substr(0, whole.size() / 2), false},
        {"cut-in-the-last-page.chm", whole.substr(0, whole.size() - 64), false},
        // chm_open divides by zero.
        {"window-size-0.chm", testing_support::HelpFixtureWithWindowSizeZero(), true},
        // The reset table's directory entry garbled: chm_open divides by
        // zero reading it.
        {"reset-table-entry.chm", HelpFixtureChanged({{0x368, 0x00, 0xFF}, {0x36C, 0x00, 0xFF}}), true},
        // The reset table's block length 0: the first compressed object read
        // divides by zero.
        {"block-length-0.chm", HelpFixtureChanged({{0x227B, 0x80, 0x00}}), true},
        // The LZX reset interval 0x04000002: the first compressed object read
        // runs off its memory (SIGSEGV).
        {"reset-interval.chm", HelpFixtureChanged({{0x221B, 0x00, 0x04}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty()) << "the help fixture changed";
        const auto file = folder / c.name;
        platform_test::WriteBytes(file, c.bytes);
        HelpViewer help(BuiltHelpReader());
        std::string error;
        // What the register help asks for: the file, its map, a topic's page.
        if (help.Open(file, &error)) {
            const auto page = help.TopicOf(0x6001A);
            EXPECT_FALSE(page && help.ReadPage(*page));
        }
        EXPECT_FALSE(help.IsOpen());
        EXPECT_EQ(help.LastError(), "Cannot open the help file " + file.string() + ": not a compiled help file");
        EXPECT_EQ(help.ReaderBroke(), c.readerEnds);
        ASSERT_TRUE(help.Open(kFixture, &error)) << error;
        EXPECT_TRUE(help.ReadPage("/reg-6001a.htm"));
    }
}

// A stand-in for the help reader: a shell script in folder.
std::filesystem::path StandInReader(const testing_support::TempFolder& folder, const std::string& name,
                                    const std::string& script) {
    const auto program = folder / name;
    platform_test::WriteBytes(program, "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

// Whatever the reader does wrong closes only the file, with a reason, and
// this process goes on; a reader that hangs is killed and reaped. Only a
// reader that refused the file, crashed on it or answered nonsense says the
// file is damaged; one that took too long, was killed from outside or
// ended without failing is named, and says nothing of the file.
TEST(HelpViewer, AReaderThatFailsClosesOnlyTheFileAndSaysHow) {
    testing_support::TempFolder folder;
    const std::string pidFile = (folder / "pid").string();
    const std::string cannotOpen = "Cannot open the help file " + kFixture.string() + ": ";
    const std::string notHelp = cannotOpen + "not a compiled help file";
    auto reader = [&](const char* name) { return cannotOpen + "the help reader " + (folder / name).string(); };
    const struct {
        const char* reader;
        std::string script;  // empty: no such program
        std::string error;
        bool broke;
        bool damaged;
    } cases[] = {
        {"hangs", "echo $$ > '" + pidFile + "'; exec sleep 60", reader("hangs") + " did not answer within 1 s", true,
         false},
        {"crashes", "kill -SEGV $$", notHelp, true, true},
        // How a reader built with sanitizers ends on a crash.
        {"exits-failing", "exit 1", notHelp, true, true},
        {"killed", "kill -KILL $$", reader("killed") + " ended (killed by SIGKILL)", true, false},
        {"terminated", "kill -TERM $$", reader("terminated") + " ended (killed by SIGTERM)", true, false},
        // What the loader ends with when the reader's libraries are missing.
        {"cannot-run", "exit 127", reader("cannot-run") + " ended (exit status 127)", true, false},
        {"garbled", "printf 'Z'; exec sleep 60", notHelp, true, true},
        {"refuses", "printf 'N'", notHelp, false, true},
        {"gone-after-opening", "printf 'O'", reader("gone-after-opening") + " ended", true, false},
        {"hangs-after-opening", "printf 'O'; exec sleep 60", reader("hangs-after-opening") + " did not answer within 1 s",
         true, false},
        // An object's length past the bound: never allocated, the reader
        // dropped.
        {"oversized-object", "printf 'O'; printf 'B\\377\\377\\377\\377'; exec sleep 60", notHelp, true, true},
        {"missing", "",
         cannotOpen + "cannot start " + (folder / "missing").string() + ": No such file or directory", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        const auto program = c.script.empty() ? folder / c.reader : StandInReader(folder, c.reader, c.script);
        HelpViewer help(program, std::chrono::milliseconds(300));
        std::string error;
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(help.Open(kFixture, &error));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3)) << "bounded by the answer time";
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(help.LastError(), c.error);
        EXPECT_EQ(help.ReaderBroke(), c.broke);
        EXPECT_EQ(help.FileDamaged(), c.damaged);
        EXPECT_FALSE(help.IsOpen());
        EXPECT_FALSE(help.ReadPage("/start.htm"));
    }
    // The reader that hung is gone, not left as a zombie.
    const pid_t hung = std::stoi(platform_test::Contents(pidFile));
    EXPECT_EQ(::kill(hung, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A file that opens, then breaks its reader on a page: the page is not
// given, the file is closed and says why, as the reader broke.
TEST(HelpViewer, AReaderThatFailsOnAPageClosesTheFile) {
    testing_support::TempFolder folder;
    const std::string cannotOpen = "Cannot open the help file " + kFixture.string() + ": ";
    const struct {
        const char* reader;
        const char* then;  // at the request of the page
        std::string error;
        bool damaged;
    } cases[] = {
        {"crashes", "kill -SEGV $$", cannotOpen + "not a compiled help file", true},
        {"killed", "kill -KILL $$",
         cannotOpen + "the help reader " + (folder / "killed").string() + " ended (killed by SIGKILL)", false},
        {"hangs", "exec sleep 60", cannotOpen + "the help reader " + (folder / "hangs").string() + " did not answer within 1 s",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        // Opens the file, has none of its tables (three requests of 34
        // bytes), then fails.
        HelpViewer help(StandInReader(folder, c.reader, std::string("printf 'O---'; head -c 34 > /dev/null; ") + c.then),
                        std::chrono::milliseconds(300));
        std::string error;
        ASSERT_TRUE(help.Open(kFixture, &error)) << error;
        EXPECT_FALSE(help.ReadPage("/start.htm"));
        EXPECT_FALSE(help.IsOpen());
        EXPECT_TRUE(help.ReaderBroke());
        EXPECT_EQ(help.FileDamaged(), c.damaged);
        EXPECT_EQ(help.LastError(), c.error);
        EXPECT_FALSE(help.ReadPage("/start.htm"));
    }
}

// The real reader killed from outside while the file lies open: it is
// reaped at once, without a request; the file is closed, saying so, and the
// same file opens again in a new reader.
TEST(HelpViewer, AReaderKilledWhileTheFileLiesOpenIsReapedAtOnce) {
    testing_support::TempFolder folder;
    const auto pids = folder / "pids";
    const auto reader = testing_support::WrapHelpReaderIn(folder.path(), testing_support::NoteReaderIn(pids));
    HelpViewer help(reader);
    std::string error;
    ASSERT_TRUE(help.Open(kFixture, &error)) << error;
    const pid_t pid = std::stoi(platform_test::Contents(pids));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_TRUE(testing_support::ProcessGoneWithin(pid, std::chrono::seconds(5))) << "left a zombie";

    EXPECT_FALSE(help.IsOpen());
    EXPECT_EQ(help.LastError(), "Cannot open the help file " + kFixture.string() + ": the help reader " +
                                    reader.string() + " ended (killed by SIGKILL)");
    EXPECT_FALSE(help.FileDamaged());
    EXPECT_FALSE(help.ReadPage("/start.htm"));
    ASSERT_TRUE(help.Open(kFixture, &error)) << error;
    EXPECT_TRUE(help.ReadPage("/reg-6001a.htm"));
}

}  // namespace
