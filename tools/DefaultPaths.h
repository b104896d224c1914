#pragma once
// Default file paths that the tools hand to other windows.

#include <filesystem>
#include <string>

namespace vex {

// The program's folder followed by "RTC_OD_Table.txt" for kind "txt",
// "RTC_OD_Table.dec" for "dec" and "BenchDesk Help.chm" for "chm"; the folder
// alone for any other kind; " " (one blank) when the program's folder is
// unknown.
std::string GetDefaultFilePath(const std::string& kind, const std::filesystem::path& programFolder);

}  // namespace vex
