#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

fs::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return fs::current_path();
}

fs::path ChooseSystemFolder() {
    if (const char* folder = NonEmptyEnv("BENCHDESK_SYSDIR")) return folder;
    // XDG asks to ignore a relative config home.
    if (const char* config = NonEmptyEnv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        return fs::path(config) / "benchdesk";
    }
    return HomeFolder() / ".config" / "benchdesk";
}

// Why folder is not a folder of this user's own that no one else may enter;
// empty when it is. A link is followed only when followLink says so.
std::string NotOwnPrivateFolder(const fs::path& folder, bool followLink) {
    struct stat status {};
    if ((followLink ? ::stat(folder.c_str(), &status) : ::lstat(folder.c_str(), &status)) != 0) {
        return "cannot examine " + folder.string() + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) return folder.string() + " is not a folder";
    if (status.st_uid != ::geteuid()) return folder.string() + " belongs to another user";
    if ((status.st_mode & 0777) != S_IRWXU) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 0777));
        return folder.string() + " has mode " + mode + ", not 0700";
    }
    return {};
}

// Makes folder (mode 0700) when missing; then the same as NotOwnPrivateFolder,
// links not followed.
std::string MakeOwnPrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
        ::chmod(folder.c_str(), S_IRWXU);  // whatever the umask took from the owner
    } else if (errno != EEXIST) {
        return "cannot make " + folder.string() + ": " + std::strerror(errno);
    }
    return NotOwnPrivateFolder(folder, false);
}

// Qt's temporary folder: $TMPDIR, else /tmp.
fs::path TemporaryFolder() {
    const char* folder = NonEmptyEnv("TMPDIR");
    return (folder != nullptr && folder[0] == '/') ? fs::path(folder) : fs::path("/tmp");
}

std::string UserName() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return std::to_string(::geteuid());
}

// folder / "benchdesk" when folder is this user's own; empty, with why, when
// either is not.
std::optional<fs::path> OwnSubfolder(const fs::path& folder, std::string why, std::string& whyNot) {
    const fs::path own = folder / "benchdesk";
    if (why.empty()) why = MakeOwnPrivateFolder(own);
    if (why.empty()) return own;
    whyNot += (whyNot.empty() ? "" : "; ") + why;
    return std::nullopt;
}

}  // namespace

fs::path SystemFolder() {
    const fs::path folder = ChooseSystemFolder();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

std::optional<fs::path> RuntimeFolder(std::string* whyNone) {
    std::string whyNot;
    // The session's folder; one the environment kept from another user is
    // not this user's.
    if (const char* session = NonEmptyEnv("XDG_RUNTIME_DIR"); session != nullptr && session[0] == '/') {
        if (auto folder = OwnSubfolder(session, NotOwnPrivateFolder(session, true), whyNot)) return folder;
    }
    // In the shared temporary folder a link is never followed: another user
    // could point it elsewhere.
    const fs::path fallback = TemporaryFolder() / ("runtime-" + UserName());
    if (auto folder = OwnSubfolder(fallback, MakeOwnPrivateFolder(fallback), whyNot)) return folder;
    if (whyNone != nullptr) *whyNone = whyNot;
    return std::nullopt;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return executable.parent_path();
}

}  // namespace platform
