#pragma once
// Whether a process this one started has ended and been reaped: its entry
// in /proc is gone (an unreaped one stays there as a zombie until reaped).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

// True once process pid is gone, looked for until bound has passed.
inline bool ProcessGoneWithin(pid_t pid, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const std::filesystem::path entry = "/proc/" + std::to_string(pid);
    for (;;) {
        if (!std::filesystem::exists(entry)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace testing_support
