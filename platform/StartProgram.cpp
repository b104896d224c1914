#include "platform/StartProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Spawns the program; its process id, or nullopt with a message.
std::optional<pid_t> Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::string* error) {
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
    pid_t pid;
    int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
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
                              std::string* error) {
    const std::optional<pid_t> pid = Spawn(program, arguments, error);
    if (!pid) return std::nullopt;
    int status = 0;
    while (::waitpid(*pid, &status, 0) < 0) {
        if (errno != EINTR) {
            if (error) *error = "Cannot wait for " + program.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace platform
