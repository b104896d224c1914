#include "platform/StartProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Spawns the program, with the file actions given (none: it inherits this
// process's standard files); its process id, or nullopt with a message.
std::optional<pid_t> Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::string* error, const posix_spawn_file_actions_t* files = nullptr) {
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
    // A program started here begins with SIGPIPE's default action, whatever
    // this one does with it (platform/TerminationSignals ignores it).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    int rc = ::posix_spawn(&pid, program.c_str(), files, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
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
    // With a pipe the program's standard error goes into it.
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    if (pipeFds[1] >= 0) ::posix_spawn_file_actions_adddup2(&files, pipeFds[1], STDERR_FILENO);
    const std::optional<pid_t> pid = Spawn(program, arguments, error, &files);
    ::posix_spawn_file_actions_destroy(&files);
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

namespace {

// What is left of the time to a deadline, in whole milliseconds for poll().
int MillisecondsLeft(ConnectedProgram::Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

// Waits until the connection is ready for events; false at the deadline.
bool WaitReady(int fd, short events, ConnectedProgram::Deadline deadline) {
    for (;;) {
        pollfd ready{fd, events, 0};
        const int count = ::poll(&ready, 1, MillisecondsLeft(deadline));
        if (count > 0) return true;  // ready, or hung up: the next call says which
        if (count == 0) return false;
        if (errno != EINTR) return true;  // the next call reports the error
    }
}

}  // namespace

// The program's end, as the thread that reaps it saw it.
struct ConnectedProgram::Reaping {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    int status = 0;

    // Runs on a thread of its own. Waits until the program has ended but
    // leaves it unreaped, so that its process id cannot pass to another
    // process while the object may still kill it; then reaps it under the
    // lock that the kill takes.
    void Reap(pid_t pid) {
        siginfo_t info{};
        while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        const std::lock_guard lock(mutex);
        int reaped = 0;  // a normal end, should nobody's status be left to take
        while (::waitpid(pid, &reaped, 0) < 0 && errno == EINTR) {
        }
        status = reaped;
        ended = true;
        changed.notify_all();
    }
};

std::unique_ptr<ConnectedProgram> ConnectedProgram::Start(const std::filesystem::path& program,
                                                          const std::vector<std::string>& arguments,
                                                          std::string* error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        if (error) *error = "Cannot start " + program.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // The program's end becomes its standard input and output (dup2 clears
    // close-on-exec on the copies); its standard error goes nowhere.
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, ends[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::optional<pid_t> pid = Spawn(program, arguments, error, &files);
    ::posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    if (!pid) {
        ::close(ends[0]);
        return nullptr;
    }
    auto reaping = std::make_shared<Reaping>();
    try {
        std::thread([reaping, child = *pid] { reaping->Reap(child); }).detach();
    } catch (const std::system_error& e) {
        ::close(ends[0]);
        ::kill(*pid, SIGKILL);
        int status = 0;
        while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (error) *error = "Cannot start " + program.string() + ": " + e.what();
        return nullptr;
    }
    return std::unique_ptr<ConnectedProgram>(new ConnectedProgram(*pid, ends[0], std::move(reaping)));
}

ConnectedProgram::~ConnectedProgram() {
    ::close(connection_);
    std::unique_lock lock(reaping_->mutex);
    // Until it is reaped, which takes this lock, the id is still the
    // program's.
    if (!reaping_->ended) ::kill(pid_, SIGKILL);
    reaping_->changed.wait_for(lock, kKilledEndBound, [this] { return reaping_->ended; });
}

std::optional<int> ConnectedProgram::EndStatus(Deadline until) const {
    std::unique_lock lock(reaping_->mutex);
    if (!reaping_->changed.wait_until(lock, until, [this] { return reaping_->ended; })) return std::nullopt;
    return reaping_->status;
}

ConnectedProgram::Exchange ConnectedProgram::Send(std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        if (!WaitReady(connection_, POLLOUT, deadline)) return Exchange::TimedOut;
        const ssize_t sent = ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Exchange::Ended;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return Exchange::Done;
}

ConnectedProgram::Exchange ConnectedProgram::Receive(char* into, size_t count, Deadline deadline) {
    while (count > 0) {
        if (!WaitReady(connection_, POLLIN, deadline)) return Exchange::TimedOut;
        const ssize_t got = ::recv(connection_, into, count, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Exchange::Ended;
        }
        if (got == 0) return Exchange::Ended;
        into += got;
        count -= static_cast<size_t>(got);
    }
    return Exchange::Done;
}

}  // namespace platform
