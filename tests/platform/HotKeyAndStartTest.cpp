#include <sys/resource.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/HotKey.h"
#include "platform/StartProgram.h"
#include "tests/support/FileContents.h"
#include "tests/support/SpawnedProgram.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

TEST(HotKeyRegistration, SecondHolderFailsUntilTheFirstLetsGo) {
    TempFolder folder;
    platform::HotKeyRegistration first(folder.path(), "isp-2000");
    platform::HotKeyRegistration second(folder.path(), "isp-2000");
    platform::HotKeyRegistration other(folder.path(), "other");
    EXPECT_TRUE(first.Register());
    EXPECT_FALSE(second.Register());
    EXPECT_TRUE(other.Register());
    first.Unregister();
    EXPECT_TRUE(second.Register());
    EXPECT_TRUE(fs::is_empty(folder.path())) << "no file tells who holds a key";
}

// Out of descriptors the name cannot be bound, but no other holder is known:
// the key is kept here rather than refused as another instance's.
TEST(HotKeyRegistration, AFailureOtherThanATakenNameKeepsTheKey) {
    TempFolder folder;
    platform::HotKeyRegistration registration(folder.path(), "isp-2000");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool registered = registration.Register();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(registered);
    EXPECT_TRUE(registration.Registered());
    registration.Unregister();
    EXPECT_FALSE(registration.Registered());
}

TEST(StartProgram, PassesArgumentsWithoutAShell) {
    TempFolder folder;
    fs::path out = folder / "out.txt";
    // A shell would expand "$HOME" and run "; touch"; a direct start passes them as they are.
    std::string arg = "ReInstall $HOME; touch " + (folder / "injected").string();
    std::string error;
    ASSERT_TRUE(platform::StartProgram("/usr/bin/env", {"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", arg, out.string()},
                                       &error))
        << error;
    // The shell makes the file before it writes the text: wait for the whole of it.
    EXPECT_TRUE(testing_support::WaitFor([&] { return testing_support::Contents(out) == arg; },
                                         std::chrono::seconds(10)))
        << testing_support::Contents(out);
    EXPECT_FALSE(fs::exists(folder / "injected"));
}

// Children of this process that ended and were never reaped.
int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
            state == 'Z')
            ++zombies;
    }
    return zombies;
}

TEST(StartProgram, AnEndedProgramIsReaped) {
    std::string error;
    ASSERT_TRUE(platform::StartProgram("/bin/true", {}, &error)) << error;
    // By then the program has ended; an unreaped one stays a zombie for good.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(testing_support::WaitFor([] { return ZombieChildren() == 0; }, std::chrono::seconds(10)))
        << ZombieChildren() << " zombies";
}

TEST(StartProgram, MissingProgramGivesAMessageNamingIt) {
    std::string error;
    EXPECT_FALSE(platform::StartProgram("/nonexistent/drvprep", {"ReInstall"}, &error));
    EXPECT_NE(error.find("/nonexistent/drvprep"), std::string::npos) << error;
}

}  // namespace
