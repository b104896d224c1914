// Two real programs on one printer port: processes on the simulated board,
// whose port each program claims from the others as the kernel's ppdev
// driver shares a port (one holder at a time, a second claimant sleeping
// until the holder lets go). Every program starts and shows its window while
// another process holds the port; a vexbench reading a page while a second
// vexbench is in the middle of an ISP run is told within a few seconds and
// sends nothing, and the run's bytes and the Read's never interleave (a
// trace both processes append their claims to).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "isp/SerialFlashWindow.h"
#include "platform/SharedPort.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/ClaimBounds.h"
#include "tests/support/FileContents.h"
#include "tests/support/PortHolder.h"
#include "tests/support/SpawnedProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"

namespace two_programs {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_support::Spawn;
using testing_support::WaitFor;

// Processes waiting in a claim of `file` (the kernel's list of locks marks
// a waiter "->").
int WaitersOn(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return 0;
    const std::string inode = ":" + std::to_string(status.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    int waiters = 0;
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) ++waiters;
    }
    return waiters;
}

bool Alive(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

// A line appended whole to a trace two processes share.
void Trace(const fs::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string whole = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, whole.data(), whole.size());
    ::close(fd);
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TwoPrograms, EveryProgramShowsItsWindowWhileAnotherProcessHoldsThePort) {
    testing_support::TempFolder folder;
    const fs::path runtime = folder / "run";
    fs::create_directories(runtime / "benchdesk");
    for (const fs::path& own : {runtime, runtime / "benchdesk"}) fs::permissions(own, fs::perms::owner_all);
    const fs::path lock = runtime / "benchdesk" / "simulated-printer-port.lock";
    testing_support::PortHolder other(lock);
    ASSERT_TRUE(other.Holding());

    struct Program {
        const char* name;
        std::string path;
        // What it writes once its window is up; none: alive is all it shows.
        const char* shown;
    };
    const Program programs[] = {{"vexbench", BENCHDESK_VEXBENCH_PROGRAM, "registry.txt"},
                                {"ddcprobe", BENCHDESK_DDCPROBE_PROGRAM, "Edid Init/Speed.par"},
                                {"flashpen", BENCHDESK_FLASHPEN_PROGRAM, "Initial/security.cod"},
                                {"idburner", BENCHDESK_IDBURNER_PROGRAM, nullptr}};
    std::vector<pid_t> started;
    for (const Program& program : programs) {
        const fs::path own = folder / program.name;
        fs::create_directories(own / "Edid Init");
        fs::create_directories(own / "Initial");
        started.push_back(Spawn(program.path, {},
                                {{"BENCHDESK_BOARD", "sim"},
                                 {"QT_QPA_PLATFORM", "offscreen"},
                                 {"XDG_RUNTIME_DIR", runtime.string()},
                                 {"BENCHDESK_SYSDIR", own.string()},
                                 {"BENCHDESK_PROGDIR", own.string()}}));
        ASSERT_GT(started.back(), 0) << program.name;
    }
    for (size_t i = 0; i < started.size(); ++i) {
        const Program& program = programs[i];
        if (program.shown != nullptr) {
            EXPECT_TRUE(WaitFor([&] { return fs::exists(folder / program.name / program.shown); }, 60s))
                << program.name << " showed no window";
        }
    }
    std::this_thread::sleep_for(500ms);
    for (size_t i = 0; i < started.size(); ++i) EXPECT_TRUE(Alive(started[i])) << programs[i].name;
    EXPECT_EQ(WaitersOn(lock), 0) << "a program waits for the port at its start";
    for (const pid_t pid : started) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// Every program on the simulated board as another user starts it over ssh
// or from cron (the tests run as root; the programs run as "nobody"): no
// session folder, the system folder root's. Each makes the folder where the
// user's programs meet on its port in the temporary folder, the user's own
// with mode 0700, says nothing of a lock, and keeps its window up.
TEST(TwoPrograms, EveryProgramOfAnotherUserWithoutASessionFolderMeetsInAFolderOfItsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user needs root to play";
    using testing_support::kNobody;
    testing_support::TempFolder folder;
    const std::string runtime = "runtime-" + testing_support::NobodysName();
    const std::pair<const char*, std::string> programs[] = {{"vexbench", BENCHDESK_VEXBENCH_PROGRAM},
                                                            {"ddcprobe", BENCHDESK_DDCPROBE_PROGRAM},
                                                            {"flashpen", BENCHDESK_FLASHPEN_PROGRAM},
                                                            {"idburner", BENCHDESK_IDBURNER_PROGRAM}};
    std::vector<pid_t> started;
    for (const auto& [name, path] : programs) {
        const fs::path own = folder / name;
        for (const fs::path& made : {own / "Edid Init", own / "Initial", own / "tmp", own / "out"}) {
            fs::create_directories(made);
            ASSERT_EQ(::chown(made.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
        fs::create_directories(own / "system");  // root's
        fs::permissions(own / "tmp", fs::perms::all | fs::perms::sticky_bit);
        started.push_back(Spawn(testing_support::kSetpriv, testing_support::AsNobody({path}),
                                {{"BENCHDESK_BOARD", "sim"},
                                 {"QT_QPA_PLATFORM", "offscreen"},
                                 {"XDG_RUNTIME_DIR", std::nullopt},
                                 {"TMPDIR", (own / "tmp").string()},
                                 {"BENCHDESK_SYSDIR", (own / "system").string()},
                                 {"BENCHDESK_PROGDIR", own.string()}},
                                own / "out" / "errors"));
        ASSERT_GT(started.back(), 0) << name;
    }
    for (size_t i = 0; i < started.size(); ++i) {
        const char* name = programs[i].first;
        const fs::path meeting = folder / name / "tmp" / runtime / "benchdesk";
        EXPECT_TRUE(WaitFor([&] { return fs::exists(meeting); }, 60s)) << name << " made no folder to meet in";
        struct stat status {};
        EXPECT_TRUE(::lstat(meeting.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == kNobody &&
                    (status.st_mode & 0777) == 0700)
            << name;
    }
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; i < started.size(); ++i) {
        const char* name = programs[i].first;
        EXPECT_TRUE(Alive(started[i])) << name;
        const std::string said = testing_support::Contents(folder / name / "out" / "errors");
        EXPECT_EQ(said.find("simulated board:"), std::string::npos) << name << ": " << said;
    }
    for (const pid_t pid : started) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// The second program of the test below, started as a process of its own:
// a vexbench whose serial-flash run stops in its first claim of the port
// until the other program has tried the port, then runs to its end.
TEST(TwoProgramsHelper, RunsAnIspRunThatHoldsThePortUntilTold) {
    const char* lock = std::getenv("BENCHDESK_TEST_PORT_LOCK");
    if (lock == nullptr) GTEST_SKIP() << "started only by TwoPrograms.ASecondVexbench...";
    const fs::path trace = std::getenv("BENCHDESK_TEST_PORT_TRACE");
    const fs::path go = std::getenv("BENCHDESK_TEST_PORT_GO");
    testing_support::MainWindowBench b;
    b.Main().debugMessage->chkbAutoStart->SetChecked(false);
    b.board.printerPort.ShareClaimsThrough(lock);
    b.board.printerPort.SetClaimObserver([&](const std::string& event, int writes) {
        Trace(trace, "run " + event + (event == "released" ? " " + std::to_string(writes) : std::string()));
        if (event == "claimed") WaitFor([&] { return fs::exists(go); }, 60s);
    });
    vex::TfISP_Form& w = *b.app.fISP_Form;
    b.app.fAdvancedSettingForm->UseHotKey->SetChecked(true);
    w.Show();
    for (int bank = 0; bank < 8; ++bank) w.chkBk[bank]->SetChecked(false);
    b.app.fConfigForm->OnHotKey();
    Trace(trace, "run " + w.PassNg->Caption() + ", unclaimed accesses " +
                     std::to_string(b.board.printerPort.UnclaimedAccesses()));
}

TEST(TwoPrograms, ASecondVexbenchIsToldWhileAnotherRunsAndNeitherInterleaves) {
    testing_support::TempFolder folder;
    const fs::path lock = folder / "simulated-printer-port.lock";
    const fs::path trace = folder / "trace";
    const fs::path go = folder / "go";
    const pid_t helper = Spawn("/proc/self/exe", {"--gtest_filter=TwoProgramsHelper.*"},
                               {{"BENCHDESK_TEST_PORT_LOCK", lock.string()},
                                {"BENCHDESK_TEST_PORT_TRACE", trace.string()},
                                {"BENCHDESK_TEST_PORT_GO", go.string()},
                                {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_GT(helper, 0);
    const auto ended = [helper] {
        int status = 0;
        return ::waitpid(helper, &status, 0) == helper && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    if (!WaitFor([&] { return Lines(trace) == std::vector<std::string>{"run claimed"}; }, 120s)) {
        ::kill(helper, SIGKILL);
        ended();
        FAIL() << "the other vexbench's run did not start";
    }

    testing_support::MainWindowBench b(1, nullptr, [](platform::PortIo& wiring) {
        return std::make_shared<testing_support::ClaimBounds>(wiring);
    });
    b.board.printerPort.ShareClaimsThrough(lock);
    b.board.printerPort.SetClaimObserver([&](const std::string& event, int writes) {
        Trace(trace, "read " + event + (event == "released" ? " " + std::to_string(writes) : std::string()));
    });
    vex::ControlRegisterPage& page = *b.Main().controlRegister;
    page.bbRead->Click();
    EXPECT_EQ(b.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("of the simulated board")});
    EXPECT_EQ(page.lbStatus->Caption(), "  Read failed");
    EXPECT_TRUE(b.board.pcBus.Log().empty()) << "nothing sent";
    // Refused after one wait of the bound: no claim of a later step waits again.
    EXPECT_EQ(static_cast<const testing_support::ClaimBounds&>(*b.port).bounds,
              std::vector<std::chrono::milliseconds>{platform::SharedPort::kClaimBound});

    testing_support::WriteBytes(go, "");
    EXPECT_TRUE(ended()) << "the other vexbench's run did not end well";
    b.ClearLogs();
    page.bbRead->Click();
    EXPECT_EQ(page.lbStatus->Caption(), "  O.K.");
    EXPECT_TRUE(b.dialogs.Calls().empty());
    EXPECT_EQ(b.board.printerPort.UnclaimedAccesses(), 0);

    // The run's claim holds every byte it wrote, and the Read's claims come
    // after it: none falls inside the run.
    const std::vector<std::string> lines = Lines(trace);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "run claimed");
    EXPECT_EQ(lines[1].rfind("run released ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1], "run released 0");
    EXPECT_EQ(lines[2], "run PASS, unclaimed accesses 0");
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("read ", 0), 0u) << lines[i];
}

}  // namespace two_programs
