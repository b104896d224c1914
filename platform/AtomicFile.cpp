#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/RegularFile.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int code) { return std::generic_category().message(code); }

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }

    // Closes the descriptor; returns the errno of a failed close, else 0.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Release() { path_.clear(); }

private:
    int fd_;
    fs::path path_;
};

// Creates a new, empty file next to `target` with a name no one else uses.
// The mode 0666 is narrowed by the umask, as for any newly created file.
int CreateTemporaryNextTo(const fs::path& target, fs::path& created) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device seed;
    std::uniform_int_distribution<unsigned long> pick;
    // ".NAME.tmpPID-" and a random number for each attempt, appended piece by
    // piece: GCC 12 warns falsely (-Wrestrict) on literal + temporary.
    std::string stem = ".";
    stem += target.filename().string();
    stem += ".tmp";
    stem += std::to_string(::getpid());
    stem += '-';
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt) {
        std::string name = stem;
        name += std::to_string(pick(seed));
        const fs::path candidate = folder / name;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        lastError = errno;
    }
    errno = lastError;
    return -1;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// Makes the rename itself durable. A failure here does not undo the write.
void SyncFolderOf(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a write of `path` replaces: the path itself, or the file a
// symbolic link there points at. False, with the reason after `failure`,
// when the path names no file, or names something that is not a regular
// file: a rename would put a file in place of a folder, FIFO, device or
// socket.
struct WriteTarget {
    fs::path path;
    bool exists = false;
    struct stat existing {};
};

bool FindWriteTarget(const fs::path& path, const std::string& failure, WriteTarget& target, std::string* error) {
    if (path.empty() || !path.has_filename()) {
        SetError(error, failure + "not a file name");
        return false;
    }
    target.path = path;
    std::error_code ec;
    if (fs::is_symlink(target.path, ec)) {
        target.path = fs::weakly_canonical(target.path, ec);
        if (ec) {
            SetError(error, failure + "cannot follow the link: " + ec.message());
            return false;
        }
    }
    target.exists = ::stat(target.path.c_str(), &target.existing) == 0;
    if (target.exists && S_ISDIR(target.existing.st_mode)) {
        SetError(error, failure + "it is a folder");
        return false;
    }
    if (target.exists && !S_ISREG(target.existing.st_mode)) {
        SetError(error, failure + "not a regular file");
        return false;
    }
    return true;
}

}  // namespace

bool CanWriteFileAtomically(const fs::path& path, std::string* error) {
    const std::string failure = "Cannot write " + path.string() + ": ";
    WriteTarget target;
    if (!FindWriteTarget(path, failure, target, error)) return false;
    // The write creates its temporary file in the folder and renames it there.
    const fs::path folder = target.path.has_parent_path() ? target.path.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        SetError(error, failure + "cannot create a file in its folder: " + ErrnoText(errno));
        return false;
    }
    return true;
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    const std::string failure = "Cannot write " + path.string() + ": ";
    WriteTarget found;
    if (!FindWriteTarget(path, failure, found, error)) return false;
    const fs::path& target = found.path;
    const bool exists = found.exists;
    const struct stat& existing = found.existing;

    fs::path temporaryPath;
    const int fd = CreateTemporaryNextTo(target, temporaryPath);
    if (fd < 0) {
        const int code = errno;
        SetError(error, failure + "cannot create a temporary file in its folder: " + ErrnoText(code));
        return false;
    }
    TemporaryFile temporary(fd, temporaryPath);

    if (exists && ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0) {
        SetError(error, failure + "cannot copy its permissions: " + ErrnoText(errno));
        return false;
    }
    if (const int code = WriteAll(temporary.fd(), bytes); code != 0) {
        SetError(error, failure + ErrnoText(code));
        return false;
    }
    if (::fsync(temporary.fd()) != 0) {
        SetError(error, failure + "cannot flush to disk: " + ErrnoText(errno));
        return false;
    }
    if (const int code = temporary.Close(); code != 0) {
        SetError(error, failure + ErrnoText(code));
        return false;
    }
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
        SetError(error, failure + "cannot replace it: " + ErrnoText(errno));
        return false;
    }
    temporary.Release();
    SyncFolderOf(target);
    return true;
}

namespace {

// Reads the open file to its end, held to maxBytes even while it grows.
bool ReadOpenFile(RegularFile& file, size_t maxBytes, std::string& bytes, std::string& reason) {
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // A file too large is refused before a byte is read.
    if (static_cast<uintmax_t>(file.Status().st_size) > maxBytes) {
        reason = tooLarge;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = ErrnoText(errno);
            return false;
        }
        if (got == 0) return true;
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
            reason = tooLarge;
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// ReadWholeFile; a missing file, when allowed, reads as empty.
bool ReadRegularFile(const fs::path& path, std::string& out, std::string* error, size_t maxBytes,
                     bool missingIsEmpty) {
    RegularFile file = RegularFile::Open(path, O_RDONLY);
    if (!file.IsOpen() && file.Missing() && missingIsEmpty) {
        out.clear();
        return true;
    }
    std::string bytes;
    std::string reason = file.Reason();
    if (!file.IsOpen() || !ReadOpenFile(file, maxBytes, bytes, reason)) {
        SetError(error, "Cannot read " + path.string() + ": " + reason);
        return false;
    }
    out = std::move(bytes);
    return true;
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& out, std::string* error, size_t maxBytes) {
    return ReadRegularFile(path, out, error, maxBytes, false);
}

bool ReadFileIfPresent(const fs::path& path, std::string& out, std::string* error, size_t maxBytes) {
    return ReadRegularFile(path, out, error, maxBytes, true);
}

}  // namespace platform
