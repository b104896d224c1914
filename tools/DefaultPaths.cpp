#include "tools/DefaultPaths.h"

namespace vex {

std::string GetDefaultFilePath(const std::string& kind, const std::filesystem::path& programFolder) {
    if (programFolder.empty()) return " ";
    if (kind == "chm") return (programFolder / "BenchDesk Help.chm").string();
    return programFolder.string();
}

}  // namespace vex
