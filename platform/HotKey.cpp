#include "platform/HotKey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

HotKeyRegistration::HotKeyRegistration(std::filesystem::path folder, std::string name)
    : file_(std::move(folder) / (std::move(name) + ".lock")) {}

HotKeyRegistration::~HotKeyRegistration() { Unregister(); }

bool HotKeyRegistration::Register() {
    if (fd_ >= 0) return true;
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // flock belongs to the open file, so a second registration fails even
    // inside the same process, and the lock ends with the holder's process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void HotKeyRegistration::Unregister() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
