// Start-up of vexbench on the simulated board against a minimal Qt 6 Widgets
// program built in the same tree: the time from starting the program to its
// first top-level window being mapped on the X server, and the program's
// peak memory (VmHWM) at that moment. Each program is started ten times,
// turn about, so that a change of load on the machine touches both alike;
// the minimum and median of each and the ratio of the medians are printed.
//
// Needs an X display (the programs map real windows):
//   xvfb-run -a build/<dir>/benchmarks/startup_bench [runs]
// Build it optimised (build/release) for figures a user sees: the sanitizers
// of build/test slow every program several times over.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/RunFigures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double milliseconds = 0;
    double peakMegabytes = 0;
};

// The peak resident set of a running process, from /proc; 0 when unknown.
double PeakMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// Watches the root window for a child being mapped: without a window
// manager every top-level window of a program is such a child.
class MapWatcher {
public:
    MapWatcher() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~MapWatcher() { xcb_disconnect(connection_); }
    bool Ok() const { return ok_; }

    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

    // Waits up to timeout for a top-level window to be mapped (pop-ups that
    // bypass the window manager do not count).
    bool WaitForMap(std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped) return true;
            }
            if (xcb_connection_has_error(connection_)) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            ::poll(&fd, 1, static_cast<int>(std::max<long>(1, left.count())));
        }
        return false;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};

std::optional<Sample> StartOnce(MapWatcher& watcher, const std::string& program, const std::vector<std::string>& env) {
    watcher.Drain();
    std::vector<std::string> environment;
    // The given settings replace the inherited ones of the same name (the
    // program would take the first of two).
    const auto overridden = [&env](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const std::string& own : env) {
            if (std::string_view(own).substr(0, own.find('=')) == name) return true;
        }
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        if (!overridden(*e)) environment.emplace_back(*e);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto started = Clock::now();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return std::nullopt;
    }
    const bool mapped = watcher.WaitForMap(std::chrono::seconds(20));
    Sample sample;
    sample.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    sample.peakMegabytes = PeakMegabytes(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!mapped) {
        std::fprintf(stderr, "%s mapped no window within 20 s\n", program.c_str());
        return std::nullopt;
    }
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    MapWatcher watcher;
    if (!watcher.Ok()) {
        std::fprintf(stderr, "startup_bench needs an X display: xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    // vexbench on the simulated board, with a system folder of its own so
    // no setting of the user's changes what it shows.
    char folderName[] = "/tmp/startup_bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder = folderName;
    const std::vector<std::string> vexEnv{"BENCHDESK_BOARD=sim", "BENCHDESK_SYSDIR=" + folder.string()};

    std::vector<double> vexTimes, vexMemory, qtTimes, qtMemory;
    int errors = 0;
    for (int run = 0; run < runs; ++run) {
        if (const auto qt = StartOnce(watcher, BENCHDESK_MINIMAL_QT_PROGRAM, {})) {
            qtTimes.push_back(qt->milliseconds);
            qtMemory.push_back(qt->peakMegabytes);
        } else {
            ++errors;
        }
        if (const auto vex = StartOnce(watcher, BENCHDESK_VEXBENCH_PROGRAM, vexEnv)) {
            vexTimes.push_back(vex->milliseconds);
            vexMemory.push_back(vex->peakMegabytes);
        } else {
            ++errors;
        }
    }
    std::filesystem::remove_all(folder);
    if (errors > 0 || vexTimes.empty() || qtTimes.empty()) return 1;

    const bench_support::MinMedian vt = bench_support::MinAndMedian(vexTimes), qt = bench_support::MinAndMedian(qtTimes),
                                   vm = bench_support::MinAndMedian(vexMemory), qm = bench_support::MinAndMedian(qtMemory);
    std::printf("Start-up to the first window mapped, %d runs each (min / median)\n", runs);
    std::printf("  minimal Qt Widgets program  %6.1f / %6.1f ms   peak memory %5.1f / %5.1f MB\n", qt.minimum,
                qt.median, qm.minimum, qm.median);
    std::printf("  vexbench, simulated board   %6.1f / %6.1f ms   peak memory %5.1f / %5.1f MB\n", vt.minimum,
                vt.median, vm.minimum, vm.median);
    std::printf("  ratio of the medians        time %.2f, memory %.2f\n", vt.median / qt.median, vm.median / qm.median);
    return 0;
}
