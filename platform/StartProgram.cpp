#include "platform/StartProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Spawns the program; its process id, or nullopt with a message. With
// errorFd its standard error goes there.
std::optional<pid_t> Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::string* error, int errorFd = -1) {
    // posix_spawn reports a missing or non-executable file only through the
    // child's exit, so check first to give the user a message.
    if (::access(program.c_str(), X_OK) != 0) {
        if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> args;
    args.push_back(program.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (errorFd >= 0) ::posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    pid_t pid;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
}

// Reads the non-blocking pipe `fd` into output (up to kMaxErrorOutputBytes,
// the rest read and dropped) until it ends or the program `pid` has ended
// and what it wrote is read. True when the program was reaped here, with its
// status.
bool CollectOutput(int fd, pid_t pid, int& status, std::string& output) {
    char buffer[4096];
    const auto drain = [&] {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0;  // true at the end of the pipe
            const size_t room = kMaxErrorOutputBytes - std::min(output.size(), kMaxErrorOutputBytes);
            output.append(buffer, std::min(room, static_cast<size_t>(n)));
        }
    };
    for (;;) {
        if (drain()) return false;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) {
            drain();  // what it wrote just before it ended
            return true;
        }
        if (reaped < 0 && errno != EINTR) return false;
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, 100);
    }
}

}  // namespace

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string* error) {
    const std::optional<pid_t> pid = Spawn(program, arguments, error);
    if (!pid) return false;
    // Nobody waits for the program, so a thread reaps it when it ends: it
    // never lingers as a zombie while this process lives.
    std::thread([child = *pid] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::optional<int> RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              std::string* error, std::string* errorOutput) {
    int pipeFds[2] = {-1, -1};
    if (errorOutput != nullptr) {
        errorOutput->clear();
        // Only our end waits for nothing: the program's end blocks, as a
        // standard error does, so a full pipe never fails its writes.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0 || ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0) {
            if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(errno);
            for (const int fd : pipeFds) {
                if (fd >= 0) ::close(fd);
            }
            return std::nullopt;
        }
    }
    const std::optional<pid_t> pid = Spawn(program, arguments, error, pipeFds[1]);
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (!pid) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        return std::nullopt;
    }
    int status = 0;
    bool ended = false;
    if (pipeFds[0] >= 0) {
        ended = CollectOutput(pipeFds[0], *pid, status, *errorOutput);
        ::close(pipeFds[0]);
    }
    while (!ended && ::waitpid(*pid, &status, 0) < 0) {
        if (errno != EINTR) {
            if (error) *error = "Cannot wait for " + program.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace platform
