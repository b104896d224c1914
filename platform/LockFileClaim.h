#pragma once
// A claim shared between processes through a lock file (flock), as the
// kernel shares a printer port between the programs that claim it: one
// holder at a time, a second claimant sleeps until the holder lets go (or
// its time bound ends the wait), and a process that ends lets go with it.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/PortIo.h"

namespace platform {

class LockFileClaim {
public:
    // The file is made (owner only) at the first claim. In a folder of this
    // user's own, a file there this user may neither open nor owns (made by
    // a program run as root) is replaced.
    explicit LockFileClaim(std::filesystem::path file);
    ~LockFileClaim();
    LockFileClaim(const LockFileClaim&) = delete;
    LockFileClaim& operator=(const LockFileClaim&) = delete;

    PortClaimResult Claim(std::chrono::milliseconds bound);
    void Release();
    bool Held() const { return held_; }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace platform
