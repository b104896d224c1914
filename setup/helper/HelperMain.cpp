// drvprep-helper: the steps of drvprep that need root, started through
// pkexec. It works on the system's root and reads its sources from its own
// folder only.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "setup/helper/HelperCore.h"

extern char** environ;

namespace {

int RunCommand(const std::vector<std::string>& command) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, args.front().c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "drvprep-helper: cannot find its own folder: " << ec.message() << '\n';
        return 1;
    }
    drvprep_helper::HelperEnvironment env;
    env.root = "/";
    env.ownFolder = self.parent_path();
    env.run = RunCommand;
    env.errors = &std::cerr;
    return drvprep_helper::RunHelper(std::vector<std::string>(argv + 1, argv + argc), env);
}
