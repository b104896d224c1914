#include "platform/StartProgram.h"

#include <spawn.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace platform {

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string* error) {
    // posix_spawn reports a missing or non-executable file only through the
    // child's exit, so check first to give the user a message.
    if (::access(program.c_str(), X_OK) != 0) {
        if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(errno);
        return false;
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
        return false;
    }
    return true;
}

}  // namespace platform
