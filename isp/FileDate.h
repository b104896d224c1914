#pragma once
// The date and time of a firmware file as the ISP windows show it under
// "File Time": the file's last write in the system's short date and long
// time formats (the time left out at exactly midnight), then four blanks.

#include <optional>
#include <string>
#include <vector>

namespace vex {

// Nothing when the file's time cannot be read (no such file).
std::optional<std::string> FileDateText(const std::string& path);

// What FileDateText shows for a file written on the 28th of each month at
// 23:58:58: the widest texts it can give, for the label to hold.
std::vector<std::string> LongestFileDateTexts();

}  // namespace vex
