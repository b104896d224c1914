#include "setup/ComponentProbe.h"

#include <sys/stat.h>

namespace setup {

bool FileProbe::Exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool FileProbe::GetLastWriteTime(const std::filesystem::path& path, FileTime& time) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    time = static_cast<FileTime>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

}  // namespace setup
