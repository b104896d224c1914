#pragma once
// Who may change a file or folder: its owner and whether anyone else may
// write it. Used before running a program with raised rights.

#include <filesystem>
#include <optional>

namespace platform {

struct FileOwner {
    unsigned uid = 0;
    bool folder = false;
    bool regularFile = false;
    bool writableByOthers = false;  // by its group or by anyone
};

// Follows symbolic links; nullopt when the path cannot be examined.
std::optional<FileOwner> FileOwnerOf(const std::filesystem::path& path);

}  // namespace platform
