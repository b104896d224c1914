#pragma once
// What drvprep asks of the disk to decide what to install.

#include <cstdint>
#include <filesystem>

namespace setup {

// A last-write time in nanoseconds; only compared with another.
using FileTime = int64_t;

class ComponentProbe {
public:
    virtual ~ComponentProbe() = default;
    // True when something (file or folder) is found at path.
    virtual bool Exists(const std::filesystem::path& path) = 0;
    // True with time filled when the last-write time could be read; an
    // absent or inaccessible file is unreadable. A read-only file is readable.
    virtual bool GetLastWriteTime(const std::filesystem::path& path, FileTime& time) = 0;
};

// The real disk.
class FileProbe final : public ComponentProbe {
public:
    bool Exists(const std::filesystem::path& path) override;
    bool GetLastWriteTime(const std::filesystem::path& path, FileTime& time) override;
};

}  // namespace setup
