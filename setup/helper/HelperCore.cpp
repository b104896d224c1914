#include "setup/helper/HelperCore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <system_error>

namespace drvprep_helper {

namespace {

namespace fs = std::filesystem;

// The stamp file beside the helper and its installed name.
constexpr char kStampSource[] = "brivane.spt";
constexpr char kInstalledStamp[] = "Brivane.spt";

void Report(const HelperEnvironment& env, const std::string& line) {
    if (env.errors != nullptr) *env.errors << "drvprep-helper: " << line << '\n';
}

// Writes the file whole: a temporary file beside it, flushed, then renamed
// over it, so that a reader never sees half a file. mtime, when given, is
// set on the new file before it takes the name. Only a regular file is
// replaced: the rename would put a file in place of a device node, FIFO,
// socket or link there (this runs as root), so such a target is refused.
bool WriteWhole(const HelperEnvironment& env, const fs::path& target, const std::string& bytes,
                const struct timespec* mtime = nullptr) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        Report(env, "cannot create " + target.parent_path().string() + ": " + ec.message());
        return false;
    }
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        Report(env, "cannot write " + target.string() + ": not a regular file");
        return false;
    }
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Report(env, "cannot write " + target.string() + ": " + std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    if (ok && mtime != nullptr) {
        const struct timespec times[2] = {*mtime, *mtime};
        ok = ::futimens(fd, times) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    Report(env, "cannot write " + target.string() + ": " + std::strerror(ok ? errno : savedErrno));
    ::unlink(temporary.c_str());
    return false;
}

// A file descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

enum class Copy { Done, SkippedFolder, Failed };

// Copies the entry `name` of the open folder `folderFd`, keeping its
// modification time. Only a regular file is copied: the entry is examined
// and opened without following a link (opening nothing that is not a regular
// file, so no FIFO or device is touched), and the open file is checked again.
// This runs as root, so a link to a file elsewhere must never be read. A
// link, FIFO, socket or device is skipped and fails the copy (a firmware
// file not copied is a step not done); a folder is no file and is only
// skipped.
Copy CopyRegularFile(const HelperEnvironment& env, int folderFd, const fs::path& folder, const std::string& name,
                     const fs::path& target) {
    const fs::path source = folder / name;
    struct stat entry {};
    if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        Report(env, "cannot read " + source.string() + ": " + std::strerror(errno));
        return Copy::Failed;
    }
    if (S_ISDIR(entry.st_mode)) {
        Report(env, "skipped " + source.string() + ": a folder");
        return Copy::SkippedFolder;
    }
    if (!S_ISREG(entry.st_mode)) {
        Report(env, "skipped " + source.string() + ": not a regular file");
        return Copy::Failed;
    }
    const Fd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        Report(env, "cannot read " + source.string() + ": " + std::strerror(errno));
        return Copy::Failed;
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != entry.st_dev || info.st_ino != entry.st_ino) {
        Report(env, "skipped " + source.string() + ": not a regular file");
        return Copy::Failed;
    }
    const std::string tooLarge =
        "cannot read " + source.string() + ": larger than " + std::to_string(kMaxSourceFileBytes) + " bytes";
    if (info.st_size > kMaxSourceFileBytes) {
        Report(env, tooLarge);
        return Copy::Failed;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Report(env, "cannot read " + source.string() + ": " + std::strerror(errno));
            return Copy::Failed;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (static_cast<long long>(bytes.size()) + n > kMaxSourceFileBytes) {
            Report(env, tooLarge);
            return Copy::Failed;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return WriteWhole(env, target, bytes, &info.st_mtim) ? Copy::Done : Copy::Failed;
}

bool Run(const HelperEnvironment& env, const std::vector<std::string>& command) {
    const int status = env.run ? env.run(command) : -1;
    if (status == 0) return true;
    std::string line = command.front();
    for (size_t i = 1; i < command.size(); ++i) line += " " + command[i];
    Report(env, line + " failed (status " + std::to_string(status) + ")");
    return false;
}

int Port(const HelperEnvironment& env) {
    bool ok = WriteWhole(env, env.root / kModulesFile, "parport_pc\nppdev\n");
    ok = WriteWhole(env, env.root / kParportRulesFile,
                    "KERNEL==\"parport[0-9]*\", GROUP=\"lp\", MODE=\"0660\", TAG+=\"uaccess\"\n") && ok;
    // The rule must be known before ppdev makes the device nodes.
    ok = Run(env, {kUdevadm, "control", "--reload"}) && ok;
    ok = Run(env, {kModprobe, "parport_pc"}) && ok;
    ok = Run(env, {kModprobe, "ppdev"}) && ok;
    return ok ? 0 : 1;
}

int Usb(const HelperEnvironment& env, const std::string& vendor, const std::string& product) {
    const std::string rule = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" + vendor + "\", ATTR{idProduct}==\"" + product +
                             "\", MODE=\"0660\", TAG+=\"uaccess\"\n";
    bool ok = WriteWhole(env, env.root / kBridgeRulesFile, rule);
    ok = ok && Run(env, {kUdevadm, "control", "--reload"});
    return ok ? 0 : 1;
}

// Copies every regular file of the firmware folder (when there is one);
// false when any of them was not copied (a link or FIFO among them
// included), or the folder's listing failed.
bool CopyFirmwareFiles(const HelperEnvironment& env, int ownFd, const fs::path& target) {
    const fs::path files = env.ownFolder / "firmware";
    const int filesFd = ::openat(ownFd, "firmware", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (filesFd < 0) {
        if (errno == ENOENT) return true;
        Report(env, "skipped " + files.string() + ": not a folder (" + std::strerror(errno) + ")");
        return false;
    }
    DIR* listing = ::fdopendir(filesFd);
    if (listing == nullptr) {
        Report(env, "cannot list " + files.string() + ": " + std::strerror(errno));
        ::close(filesFd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (errno != 0) {
        Report(env, "cannot list " + files.string() + ": " + std::strerror(errno));
        ok = false;
    }
    for (const std::string& name : names) {
        // The installed stamp comes only from the stamp file beside the
        // helper, after every firmware file: one of that name here would
        // stand in for it before the files are all in.
        if (name == kInstalledStamp) {
            Report(env, "skipped " + (files / name).string() + ": " + kInstalledStamp +
                            " is installed only from the stamp beside the helper");
            continue;
        }
        ok = CopyRegularFile(env, ::dirfd(listing), files, name, target / name) != Copy::Failed && ok;
    }
    ::closedir(listing);
    return ok;
}

// The firmware folder's regular files first (a link, FIFO or device among
// them is skipped with a line and fails the step; a folder is only
// skipped), then the stamp, only when every file is in: the installed stamp
// tells the next start that the firmware is up to date, so a failed or
// skipped copy leaves the old stamp (or none) and the next start tries
// again. The stamp is needed: without it the step fails.
int Firmware(const HelperEnvironment& env) {
    const fs::path target = env.root / kFirmwareFolder;
    const Fd own(::open(env.ownFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (own.get() < 0) {
        Report(env, "cannot open " + env.ownFolder.string() + ": " + std::strerror(errno));
        return 1;
    }
    if (!CopyFirmwareFiles(env, own.get(), target)) {
        Report(env, std::string(kInstalledStamp) + " not installed: the firmware files are not all in");
        return 1;
    }
    return CopyRegularFile(env, own.get(), env.ownFolder, kStampSource, target / kInstalledStamp) == Copy::Done ? 0 : 1;
}

int Reenumerate(const HelperEnvironment& env) {
    return Run(env, {kUdevadm, "trigger", "--action=add", "--subsystem-match=usb"}) ? 0 : 1;
}

}  // namespace

bool IsUsbIdText(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

int RunHelper(const std::vector<std::string>& args, const HelperEnvironment& env) {
    if (args.size() == 1 && args[0] == "port") return Port(env);
    if (args.size() == 1 && args[0] == "firmware") return Firmware(env);
    if (args.size() == 1 && args[0] == "reenumerate") return Reenumerate(env);
    if (args.size() == 3 && args[0] == "usb") {
        if (IsUsbIdText(args[1]) && IsUsbIdText(args[2])) return Usb(env, args[1], args[2]);
        Report(env, "usb needs a vendor and a product id of four lower-case hex digits");
        return 2;
    }
    Report(env, "usage: drvprep-helper port | usb VVVV PPPP | firmware | reenumerate");
    return 2;
}

}  // namespace drvprep_helper
