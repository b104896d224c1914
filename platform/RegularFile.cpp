#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

namespace {

constexpr const char* kNotRegular = "not a regular file";

// The reason a file of this type is refused.
std::string RefusalOf(mode_t mode) {
    return S_ISDIR(mode) ? std::generic_category().message(EISDIR) : std::string(kNotRegular);
}

}  // namespace

RegularFile RegularFile::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    RegularFile file;
    const auto fail = [&file](int code) {
        file.reason_ = std::generic_category().message(code);
        file.missing_ = code == ENOENT;
        return std::move(file);
    };
    // What is there now is judged before it is opened: opening a device can
    // act on it, even without waiting.
    struct stat found {};
    if (::stat(path.c_str(), &found) == 0) {
        if (!S_ISREG(found.st_mode)) {
            file.reason_ = RefusalOf(found.st_mode);
            return file;
        }
    } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
        return fail(errno);
    }
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int code = errno;
        // A FIFO put in the file's place: no partner (ENXIO) is not the reason.
        if (::stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
            file.reason_ = RefusalOf(found.st_mode);
            return file;
        }
        return fail(code);
    }
    file.fd_ = fd;
    if (::fstat(fd, &file.status_) != 0) {
        const int code = errno;
        file.Close();
        return fail(code);
    }
    if (!S_ISREG(file.status_.st_mode)) {
        file.reason_ = RefusalOf(file.status_.st_mode);
        file.Close();
        return file;
    }
    // A regular file never waits; the flag goes so reads and writes behave
    // as on any file.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      status_(other.status_),
      reason_(std::move(other.reason_)),
      missing_(other.missing_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        status_ = other.status_;
        reason_ = std::move(other.reason_);
        missing_ = other.missing_;
    }
    return *this;
}

RegularFile::~RegularFile() { Close(); }

int RegularFile::Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

}  // namespace platform
