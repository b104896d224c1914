#include "platform/FileOwner.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileOwner> FileOwnerOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FileOwner owner;
    owner.uid = static_cast<unsigned>(info.st_uid);
    owner.folder = S_ISDIR(info.st_mode);
    owner.regularFile = S_ISREG(info.st_mode);
    owner.writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return owner;
}

}  // namespace platform
