#pragma once
// Starts another program directly, never through a shell, so that no
// argument or path can turn into a command.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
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

}  // namespace platform
