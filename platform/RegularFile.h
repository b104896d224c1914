#pragma once
// The one way the programs open a file in place (to read it, or to append to
// it): only a regular file, or a symbolic link to one, is opened, and the
// open never waits. A FIFO, device, socket or folder found at the path is
// refused before it is opened; one put there in the meantime is opened
// without waiting (O_NONBLOCK: a FIFO without a partner, a device that
// would wait for a line) and refused by what the open file is.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace platform {

class RegularFile {
public:
    // `flags` are open(2)'s access and creation flags (O_RDONLY,
    // O_WRONLY | O_APPEND, O_CREAT | O_EXCL, ...); `mode` is for a file the
    // open creates, narrowed by the umask.
    static RegularFile Open(const std::filesystem::path& path, int flags, mode_t mode = 0666);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The open file's status (size, mode, times); valid while it is open.
    const struct stat& Status() const { return status_; }

    // Why the open failed: the system's text for the error ("No such file or
    // directory", "Is a directory") or "not a regular file".
    const std::string& Reason() const { return reason_; }
    // The open failed only because nothing is at the path.
    bool Missing() const { return missing_; }

    // Closes the file; the errno of a failed close, else 0.
    int Close();

private:
    RegularFile() = default;

    int fd_ = -1;
    struct stat status_ {};
    std::string reason_;
    bool missing_ = false;
};

}  // namespace platform
