#include "platform/FileOwner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_test::RunUnprivileged;
using testing_support::kNobody;
using testing_support::TempFolder;

// What `sh -c script` exits with.
int RunInShell(const std::string& script) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uid_t OwnerOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// The user's own folder where a run with sudo left a file and a folder of
// root's, named with a blank and quotes: the remedy's last line, pasted into
// a shell as it is (sudo standing for itself, as the test is root), gives
// each back to the user, the folder with what it holds.
TEST(FileOwnerTest, TheGiveBackLinePastedIntoAShellGivesTheFileBack) {
    if (!testing_support::TestsRunAsRoot()) GTEST_SKIP() << testing_support::kNeedsRoot;
    TempFolder home;
    ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
    const fs::path file = home.path() / "it's a \"settings\" file.ini";
    const fs::path folder = home.path() / "Edid Init $HOME `x`";
    std::ofstream(file) << "1\n";
    fs::create_directory(folder);
    std::ofstream(folder / "Speed.par") << "3\n";
    for (const fs::path& path : {file, folder}) {
        SCOPED_TRACE(path.string());
        const std::string aimed = RunUnprivileged([&path] { return GiveBackRemedy(path); });
        ASSERT_NE(aimed.find(" belongs to root, not to you"), std::string::npos) << aimed;
        const std::string line = aimed.substr(aimed.rfind('\n') + 1);
        EXPECT_EQ(line.rfind("sudo chown ", 0), 0u) << line;
        EXPECT_EQ(RunInShell("sudo() { \"$@\"; }\n" + line), 0) << line;
        EXPECT_EQ(OwnerOf(path), kNobody) << line;
        if (path == folder) {
            EXPECT_EQ(OwnerOf(folder / "Speed.par"), kNobody) << line;
        }
    }
}

}  // namespace
}  // namespace platform
