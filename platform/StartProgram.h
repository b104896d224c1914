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
// that has ended fails the exchange instead of raising SIGPIPE here. The
// program is killed and reaped when the object goes, so one that hangs
// never outlives its use.
class ConnectedProgram {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Exchange { Done, Ended, TimedOut };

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

private:
    ConnectedProgram(pid_t pid, int connection) : pid_(pid), connection_(connection) {}

    pid_t pid_;
    int connection_;
};

}  // namespace platform
