#pragma once
// Starts another program directly, never through a shell, so that no
// argument or path can turn into a command.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Starts program with the given arguments and does not wait for it (it is
// reaped in the background when it ends). false with a message naming the
// program when it cannot be started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  std::string* error);

// Starts program with the given arguments and waits until it ends. Its exit
// status, 128 + the signal's number when a signal ended it; nullopt with a
// message naming the program when it cannot be started. With errorOutput the
// program's standard error is taken into it (its first kMaxErrorOutputBytes;
// a pipe read until the program ends, so a process it leaves behind holding
// the pipe cannot keep the caller waiting), so that the caller can show why
// it failed; without, the program writes to the caller's standard error.
inline constexpr size_t kMaxErrorOutputBytes = 64 * 1024;
std::optional<int> RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              std::string* error, std::string* errorOutput = nullptr);

// A program that serves this one: started with its standard input and
// output on one connection to this process and its standard error
// discarded. Every exchange waits at most until a deadline, and a program
// that has ended fails the exchange instead of raising SIGPIPE here. A
// thread of its own reaps the program the moment it ends, whether the
// object is in use or idle (a program killed from outside never lingers as
// a zombie), and keeps how it ended. The program is killed when the object
// goes, so one that hangs never outlives its use.
class ConnectedProgram {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Exchange { Done, Ended, TimedOut };
    // How long the object's end waits for the program it killed to be
    // reaped; one the kernel holds up longer (on a disk that does not
    // answer) is reaped by its thread once it goes.
    static constexpr std::chrono::milliseconds kKilledEndBound{1000};

    // nullptr with a message naming the program when it cannot be started.
    static std::unique_ptr<ConnectedProgram> Start(const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments, std::string* error);
    ~ConnectedProgram();
    ConnectedProgram(const ConnectedProgram&) = delete;
    ConnectedProgram& operator=(const ConnectedProgram&) = delete;

    // Sends all of bytes.
    Exchange Send(std::string_view bytes, Deadline deadline);
    // Receives exactly count bytes; Ended when the program closed its end or
    // ended before they all came.
    Exchange Receive(char* into, size_t count, Deadline deadline);

    // How the program ended, as waitpid gives it (WIFEXITED, WIFSIGNALED),
    // once it has ended and been reaped; nullopt while it runs. Waits until
    // the deadline for one that is ending (it closed the connection); the
    // default deadline, long past, does not wait.
    std::optional<int> EndStatus(Deadline until = Deadline()) const;

private:
    struct Reaping;

    ConnectedProgram(pid_t pid, int connection, std::shared_ptr<Reaping> reaping)
        : pid_(pid), connection_(connection), reaping_(std::move(reaping)) {}

    pid_t pid_;
    int connection_;
    // Shared with the thread that reaps the program.
    std::shared_ptr<Reaping> reaping_;
};

}  // namespace platform
