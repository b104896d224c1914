#include "platform/Folders.h"

#include <gtest/gtest.h>

#include "platform/BoardSelection.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_test::ScopedEnv;
using testing_support::TempFolder;

TEST(FoldersTest, SystemFolderFollowsTheEnvironmentAndIsCreated) {
    TempFolder scratch;
    const std::string sysdir = (scratch / "sys" / "deep").string();
    const std::string xdg = (scratch / "xdg").string();
    const std::string home = (scratch / "home").string();
    const struct {
        std::optional<std::string> sysdir, xdg;
        fs::path expected;
    } cases[] = {
        {sysdir, xdg, sysdir},
        {"", xdg, fs::path(xdg) / "benchdesk"},
        {std::nullopt, xdg, fs::path(xdg) / "benchdesk"},
        {std::nullopt, "relative/config", fs::path(home) / ".config" / "benchdesk"},
        {std::nullopt, "", fs::path(home) / ".config" / "benchdesk"},
        {std::nullopt, std::nullopt, fs::path(home) / ".config" / "benchdesk"},
    };
    for (const auto& c : cases) {
        const ScopedEnv setSysdir("BENCHDESK_SYSDIR", c.sysdir);
        const ScopedEnv setXdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv setHome("HOME", home);
        EXPECT_EQ(SystemFolder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
}

TEST(FoldersTest, ProgramFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(fs::is_regular_file(ProgramFolder() / "platform_tests")) << ProgramFolder();
}

TEST(BoardSelectionTest, OnlySimSelectsTheSimulatedBoard) {
    const struct {
        std::optional<std::string> value;
        bool simulated;
    } cases[] = {{std::nullopt, false}, {"sim", true}, {"", false}, {"SIM", false}, {"simulated", false}, {"hw", false}};
    for (const auto& c : cases) {
        const ScopedEnv board("BENCHDESK_BOARD", c.value);
        EXPECT_EQ(SimulatedBoardSelected(), c.simulated) << c.value.value_or("<unset>");
    }
}

}  // namespace
}  // namespace platform
