#include "platform/LockFileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/TimedClaim.h"

namespace platform {

LockFileClaim::LockFileClaim(std::filesystem::path file) : file_(std::move(file)) {}

LockFileClaim::~LockFileClaim() {
    if (fd_ >= 0) ::close(fd_);  // lets go of a claim still held
}

PortClaimResult LockFileClaim::Claim(std::chrono::milliseconds bound) {
    if (held_) return {};
    if (fd_ < 0) {
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            const int code = errno;
            return {PortClaimResult::Outcome::Refused,
                    "Cannot claim through " + file_.string() + ": " + std::generic_category().message(code)};
        }
    }
    int error = 0;
    switch (ClaimWithin(bound, [this] { return ::flock(fd_, LOCK_EX); }, error)) {
        case TimedClaimResult::Granted: held_ = true; return {};
        case TimedClaimResult::TimedOut: return {PortClaimResult::Outcome::Busy, {}};
        case TimedClaimResult::Failed: break;
    }
    return {PortClaimResult::Outcome::Refused,
            "Cannot claim through " + file_.string() + ": " + std::generic_category().message(error)};
}

void LockFileClaim::Release() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace platform
