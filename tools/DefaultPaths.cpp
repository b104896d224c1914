/*
 * Maps a file kind to a path inside the program's folder. When the folder is empty it returns a
 * single blank instead of a path.
 */
#include "tools/DefaultPaths.h"

namespace vex {

std::string GetDefaultFilePath(const std::string& kind, const std::filesystem::path& programFolder) {
    if (programFolder.empty()) return " ";
    if (kind == "txt") return (programFolder / "RTC_OD_Table.txt").string();
    if (kind == "dec") return (programFolder / "RTC_OD_Table.dec").string();
    if (kind == "chm") return (programFolder / "BenchDesk Help.chm").string();
    return programFolder.string();
}

}  // namespace vex
