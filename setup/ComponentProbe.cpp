/*
 * Answers the probe's questions through std::filesystem with error codes, so a path that cannot be
 * reached gives false and nothing throws.
 */
#include "setup/ComponentProbe.h"

#include <chrono>
#include <system_error>

namespace setup {

bool FileProbe::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool FileProbe::GetLastWriteTime(const std::filesystem::path& path, FileTime& time) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    // Nanoseconds since the file clock's epoch, meaningful only when compared with another such
    // value.
    time = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    return true;
}

}  // namespace setup
