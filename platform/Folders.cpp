#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace

fs::path SystemFolder() {
    const fs::path folder = ChooseSystemFolder();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

fs::path RuntimeFolder() {
    const char* runtime = NonEmptyEnv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return SystemFolder();
    const fs::path folder = fs::path(runtime) / "benchdesk";
    std::error_code ignored;
    if (fs::create_directories(folder, ignored)) fs::permissions(folder, fs::perms::owner_all, ignored);
    return folder;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return executable.parent_path();
}

}  // namespace platform
