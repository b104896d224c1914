// Compiled help files through chmlib, on the project's own fixture
// (tests/fixtures/help): the context map, pages by path, and files that are
// missing, not help files or cut short.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/HelpViewer.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::HelpViewer;

const std::filesystem::path kFixture =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "help" / "fixture.chm";

TEST(HelpViewer, ContextNumbersMapToTheirPages) {
    HelpViewer help;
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
    HelpViewer help;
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
    const struct {
        std::filesystem::path file;
        const char* why;
    } cases[] = {
        {folder / "missing.chm", "no such file"},
        {folder.path(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder / "garbage.chm", "not a compiled help file"},
        {folder / "empty.chm", "not a compiled help file"},
        {folder / "header-only.chm", "not a compiled help file"},
    };
    for (const auto& c : cases) {
        HelpViewer help;
        ASSERT_TRUE(help.Open(kFixture, nullptr));
        std::string error;
        EXPECT_FALSE(help.Open(c.file, &error)) << c.file;
        EXPECT_EQ(error, "Cannot open the help file " + c.file.string() + ": " + c.why);
        EXPECT_FALSE(help.IsOpen()) << "the file open before is closed";
        EXPECT_FALSE(help.TopicOf(0x6001A));
        EXPECT_FALSE(help.ReadPage("/start.htm"));
    }
}

TEST(HelpViewer, AFileCutShortShowsNoPage) {
    testing_support::TempFolder folder;
    const std::string whole = platform_test::Contents(kFixture);
    const auto cut = folder / "cut.chm";
    platform_test::WriteBytes(cut, whole.substr(0, whole.size() / 2));
    HelpViewer help;
    help.Open(cut,
              nullptr);  // the directory may still be whole; the pages are not
    EXPECT_FALSE(help.TopicOf(0x6001A));
    EXPECT_FALSE(help.ReadPage("/reg-6001a.htm"));
}

}  // namespace
