#include "platform/LockFileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/TimedClaim.h"

namespace platform {

namespace {

constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;

// Takes or lets go of the lock on the folder's descriptor (a moment's
// hold, so a signal's interruption is only tried again).
bool LockFolder(int folder, int operation) {
    while (::flock(folder, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// The lock file in a folder of this user's own that holds a file this user
// may not open and does not own (left by a program run as root): the file
// is replaced. One program of the user at a time does it (under the
// folder's lock), and each opens what is there first, so all of them end up
// on the same file. A descriptor, or -1 with errno set.
int OpenReplacingAnothersFile(const std::filesystem::path& file) {
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    int fd = -1;
    int error = EACCES;
    struct stat status {};
    if (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() && LockFolder(folder, LOCK_EX)) {
        const std::string name = file.filename().string();
        fd = ::openat(folder, name.c_str(), kLockFileFlags, 0600);
        if (fd < 0 && errno == EACCES && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            status.st_uid != ::geteuid() && ::unlinkat(folder, name.c_str(), 0) == 0) {
            fd = ::openat(folder, name.c_str(), kLockFileFlags | O_EXCL, 0600);
        }
        error = errno;
        LockFolder(folder, LOCK_UN);
    }
    ::close(folder);
    errno = error;
    return fd;
}

// The two bytes of the claim between programs.
constexpr off_t kTurnstileByte = 0;
constexpr off_t kClaimByte = 1;

int LockByte(int fd, short type, off_t byte, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
}

}  // namespace

TimedClaimResult ClaimBetweenPrograms(int fd, std::chrono::milliseconds bound, int& error) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const TimedClaimResult turn =
        ClaimWithin(bound, [fd] { return LockByte(fd, F_WRLCK, kTurnstileByte, true); }, error);
    if (turn != TimedClaimResult::Granted) return turn;
    const std::chrono::milliseconds left = TimeLeft(deadline);
    const TimedClaimResult claim =
        ClaimWithin(left, [fd] { return LockByte(fd, F_WRLCK, kClaimByte, true); }, error);
    LockByte(fd, F_UNLCK, kTurnstileByte, false);
    return claim;
}

void ReleaseBetweenPrograms(int fd) { LockByte(fd, F_UNLCK, kClaimByte, false); }

LockFileClaim::LockFileClaim(std::filesystem::path file) : file_(std::move(file)) {}

LockFileClaim::~LockFileClaim() {
    if (fd_ >= 0) ::close(fd_);  // lets go of a claim still held
}

PortClaimResult LockFileClaim::Claim(std::chrono::milliseconds bound) {
    if (held_) return {};
    if (fd_ < 0) {
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        fd_ = ::open(file_.c_str(), kLockFileFlags, 0600);
        if (fd_ < 0 && errno == EACCES) fd_ = OpenReplacingAnothersFile(file_);
        if (fd_ < 0) {
            const int code = errno;
            return {PortClaimResult::Outcome::Refused,
                    "Cannot claim through " + file_.string() + ": " + std::generic_category().message(code)};
        }
    }
    int error = 0;
    switch (ClaimBetweenPrograms(fd_, bound, error)) {
        case TimedClaimResult::Granted: held_ = true; return {};
        case TimedClaimResult::TimedOut: return {PortClaimResult::Outcome::Busy, {}};
        case TimedClaimResult::Failed: break;
    }
    return {PortClaimResult::Outcome::Refused,
            "Cannot claim through " + file_.string() + ": " + std::generic_category().message(error)};
}

void LockFileClaim::Release() {
    if (!held_) return;
    ReleaseBetweenPrograms(fd_);
    held_ = false;
}

}  // namespace platform
