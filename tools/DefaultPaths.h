#pragma once
// Default file paths that the tools hand to other windows.

#include <filesystem>
#include <string>

namespace vex {

// For kind "chm": the program's folder followed by "BenchDesk Help.chm";
// " " (one blank) when the program's folder is unknown.
std::string GetDefaultFilePath(const std::string& kind, const std::filesystem::path& programFolder);

}  // namespace vex
