#pragma once
// What an ISP run gives back to its window besides its log: its verdict,
// and the bank-0 file's date when the run read it again for "File Time".

#include <optional>
#include <string>

namespace vex {

// None: the run ended before its verdict (the window's verdict stays blank).
enum class RunVerdict { None, Pass, Ng };

struct IspRunResult {
    RunVerdict verdict = RunVerdict::None;
    std::optional<std::string> fileTime;
};

}  // namespace vex
