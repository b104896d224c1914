#pragma once
// Runs a piece of a test without root rights, and keeps files from the user
// who runs it, whoever runs the tests: run as root (as CI does), where no
// permission ever fails, the piece runs as "nobody" and what the test made
// is root's; run as an ordinary user, the piece runs as that user and what
// the test made is the user's own, held back by its mode bits alone.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Whether the tests run as root; a case that needs another user's file or
// process (not the user's own) can be made only then.
inline bool TestsRunAsRoot() { return ::geteuid() == 0; }

// What a case that cannot be made without root says when it is skipped.
inline constexpr char kNeedsRoot[] =
    "needs root: another user's files and processes cannot be made as an ordinary user";

// The user the tests play when they run as root: "nobody".
inline constexpr uid_t kNobody = 65534;

// Its name, as folders named after the user take it.
inline std::string NobodysName() {
    const passwd* entry = ::getpwuid(kNobody);
    return entry != nullptr ? entry->pw_name : std::to_string(kNobody);
}

// A program of its own started as that user (Spawn the first, with the
// rest as its arguments): command, run through setpriv.
inline constexpr char kSetpriv[] = "/usr/bin/setpriv";
inline std::vector<std::string> AsNobody(const std::vector<std::string>& command) {
    std::vector<std::string> arguments{"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                                       "--clear-groups"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// Runs `body` in a child process that, when the tests run as root, has first
// given up root for the "nobody" user; returns what `body` returned, or a
// text starting with "child failed" when the child could not run it.
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "child failed: pipe";
    const pid_t child = ::fork();
    if (child < 0) return "child failed: fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        const std::string answer = body();
        const ssize_t written = ::write(pipeEnds[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: status " + std::to_string(status);
    return answer;
}

// `path` (a file or folder the test made) as another user's is to the user
// RunUnprivileged plays: readable, and nothing is written in it, created in it
// or renamed there. Run as root: root's file, which "nobody" may not write
// anyway; run as an ordinary user, the owner is held by the missing write bits.
inline void KeepFromWriting(const std::filesystem::path& path) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

// `path` as a device or file of another user's alone is to that user: it
// does not open at all (mode 0, "Permission denied"). The test's own process
// as root still reads it; as an ordinary user, give the bits back first.
inline void KeepFromOpening(const std::filesystem::path& path) {
    std::filesystem::permissions(path, std::filesystem::perms::none);
}

}  // namespace testing_support
