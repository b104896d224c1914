/*
 * Checks where the program keeps its files: the system folder picked from BENCHDESK_SYSDIR,
 * XDG_CONFIG_HOME or HOME and created, the runtime folder as an unprivileged user finds it, the
 * program's own folder, and the board choice read from BENCHDESK_BOARD. Each case sets the
 * environment through ScopedEnv, which restores it when the case ends. Runtime folder cases build
 * their folders as root with Make, then run the lookup as another user through RunUnprivileged and
 * compare the text it returns.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/BoardSelection.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_test::RunUnprivileged;
using platform_test::ScopedEnv;
using testing_support::TempFolder;

using testing_support::kNobody;
using testing_support::NobodysName;

// A folder made by root for `owner` with `mode`; with linkTo, a link to it.
struct MadeFolder {
    std::string path;  // below the scratch folder; USER: the user's name
    uid_t owner = 0;
    fs::perms mode = fs::perms::owner_all;
    // When set, Make creates a link named path to this folder below the scratch folder instead of
    // a folder, and owner and mode go unused.
    const char* linkTo = nullptr;
};

std::string WithUser(std::string path) {
    // Only the first USER is replaced; each path here holds at most one.
    if (const size_t at = path.find("USER"); at != std::string::npos) path.replace(at, 4, NobodysName());
    return path;
}

void Make(const fs::path& scratch, const MadeFolder& made) {
    const fs::path path = scratch / WithUser(made.path);
    if (made.linkTo != nullptr) {
        fs::create_directory_symlink(scratch / made.linkTo, path);
        return;
    }
    fs::create_directory(path);
    // The folder is made as root, so it is handed to owner as both user and group before its mode
    // is set; a failing chown ends this helper through ASSERT.
    ASSERT_EQ(::chown(path.c_str(), made.owner, made.owner), 0);
    fs::permissions(path, made.mode);
}

TEST(FoldersTest, SystemFolderFollowsTheEnvironmentAndIsCreated) {
    TempFolder scratch;
    // Two levels deep, so the first case shows SystemFolder creating missing parents too.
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
    // An empty BENCHDESK_SYSDIR counts as unset, and an XDG_CONFIG_HOME that is empty or relative
    // is passed over for HOME/.config/benchdesk.
    for (const auto& c : cases) {
        const ScopedEnv setSysdir("BENCHDESK_SYSDIR", c.sysdir);
        const ScopedEnv setXdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv setHome("HOME", home);
        EXPECT_EQ(SystemFolder(), c.expected);
        // The folder must exist after the call, not only be named.
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
}

// The runtime folder as a user other than root finds it (the tests run as
// root; the looking runs as "nobody"), in a private temporary folder: the
// session's folder only when it is the user's own, else the runtime folder
// Qt falls back to, and none when that one is not the user's own either (made
// by another user, open to others, a link). Whatever is taken is a folder of
// the user's, mode 0700.
TEST(FoldersTest, TheRuntimeFolderIsTheUsersOwnThatNoOneElseMayEnter) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folders need root to make";
    // Mode 0755: readable and enterable by group and others, which the lookup refuses.
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    const char* fallback = "tmp/runtime-USER/benchdesk";
    const struct {
        const char* name;
        // XDG_RUNTIME_DIR below the scratch folder, or as it stands ("./").
        std::optional<std::string> session;
        std::vector<MadeFolder> made;
        const char* expected;  // below the scratch folder; nullptr: none, for this reason
        const char* whyNone = nullptr;
    } cases[] = {
        {"no session folder (ssh, cron, sudo -u)", std::nullopt, {}, fallback},
        {"the user's session folder", "run", {{"run", kNobody}}, "run/benchdesk"},
        {"and its folder there already", "run", {{"run", kNobody}, {"run/benchdesk", kNobody}}, "run/benchdesk"},
        {"another user's session folder (su without -)", "run", {{"run", 0}}, fallback},
        {"a session folder open to others", "run", {{"run", kNobody, open}}, fallback},
        {"a relative session folder", "./run", {}, fallback},
        {"its folder made by root (sudo -E)", "run", {{"run", kNobody}, {"run/benchdesk", 0}}, fallback},
        {"the fallback made by another user", std::nullopt, {{"tmp/runtime-USER", 0}}, nullptr,
         "runtime-USER belongs to another user"},
        {"the fallback open to others", std::nullopt, {{"tmp/runtime-USER", kNobody, open}}, nullptr,
         "runtime-USER has mode 0755, not 0700"},
        {"the fallback a link to the user's own", std::nullopt,
         {{"mine", kNobody}, {"tmp/runtime-USER", 0, {}, "mine"}}, nullptr, "runtime-USER is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder scratch;
        fs::create_directory(scratch / "tmp");
        // Mode 1777 as on /tmp: anyone may create in it, so the unprivileged lookup can make
        // runtime-USER itself when no case made it first.
        fs::permissions(scratch / "tmp", fs::perms::all | fs::perms::sticky_bit);
        // Parents come before children in each made list, as Make creates one level only.
        for (const MadeFolder& made : c.made) Make(scratch.path(), made);
        std::optional<std::string> sessionValue;
        // A value starting with ./ is passed as it stands, to test a relative path; any other is
        // made absolute below the scratch folder.
        if (c.session) sessionValue = c.session->starts_with("./") ? *c.session : (scratch / *c.session).string();
        const ScopedEnv session("XDG_RUNTIME_DIR", sessionValue);
        // TMPDIR moves the fallback's tmp into the scratch folder, so no case touches the real
        // one.
        const ScopedEnv temporary("TMPDIR", (scratch / "tmp").string());
        const std::string found = RunUnprivileged([] {
            std::string whyNone;
            const std::optional<fs::path> folder = RuntimeFolder(&whyNone);
            if (!folder) return "none: " + whyNone;
            struct stat status {};
            // lstat rather than stat, so a link to a folder of the user's is not taken for the
            // folder itself; the checks are type, owner equal to the running user and permission
            // bits exactly 0700.
            const bool own = ::lstat(folder->c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
                             status.st_uid == ::geteuid() && (status.st_mode & 0777) == 0700;
            return folder->string() + (own ? "" : " (not the user's own, mode 0700)");
        });
        if (c.expected != nullptr) {
            EXPECT_EQ(found, (scratch / WithUser(c.expected)).string());
        } else {
            // None found: the text begins with none: and names the reason, with USER filled in.
            EXPECT_EQ(found.rfind("none: ", 0), 0u) << found;
            EXPECT_NE(found.find(WithUser(c.whyNone)), std::string::npos) << found;
        }
    }
}

TEST(FoldersTest, ProgramFolderHoldsTheRunningProgram) {
    // The test binary is named platform_tests, so ProgramFolder must be the folder holding the
    // running executable.
    EXPECT_TRUE(fs::is_regular_file(ProgramFolder() / "platform_tests")) << ProgramFolder();
}

TEST(BoardSelectionTest, OnlySimSelectsTheSimulatedBoard) {
    const struct {
        std::optional<std::string> value;
        bool simulated;
    } cases[] = {{std::nullopt, false}, {"sim", true}, {"", false}, {"SIM", false}, {"simulated", false}, {"hw", false}};
    // Only the exact lowercase value sim selects the simulation; unset, empty, other case and
    // longer values do not.
    for (const auto& c : cases) {
        const ScopedEnv board("BENCHDESK_BOARD", c.value);
        EXPECT_EQ(SimulatedBoardSelected(), c.simulated) << c.value.value_or("<unset>");
    }
}

}  // namespace
}  // namespace platform
