#pragma once
// Starts another program directly, never through a shell, so that no
// argument or path can turn into a command.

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
// message naming the program when it cannot be started.
std::optional<int> RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              std::string* error);

}  // namespace platform
