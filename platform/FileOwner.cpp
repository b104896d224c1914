#include "platform/FileOwner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string UserNameOf(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
    return std::to_string(uid);
}

// A word the shell takes as it is, quoted when it holds anything else.
std::string ShellWord(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789/._-+:@%,") == std::string::npos;
    if (plain) return text;
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::optional<FileOwner> FileOwnerOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FileOwner owner;
    owner.uid = static_cast<unsigned>(info.st_uid);
    owner.folder = S_ISDIR(info.st_mode);
    owner.regularFile = S_ISREG(info.st_mode);
    owner.writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return owner;
}

std::string GiveBackRemedy(const std::filesystem::path& path) {
    const uid_t self = ::geteuid();
    // From the path up: past what is missing or this user's, to the first
    // entry of another user, then up while the entries are that user's, to
    // a folder of this user's own.
    std::optional<std::filesystem::path> top;
    struct stat topStatus {};
    for (std::filesystem::path at = std::filesystem::absolute(path);; at = at.parent_path()) {
        struct stat status {};
        const bool there = ::stat(at.c_str(), &status) == 0;
        if (there && status.st_uid == self) {
            if (top) break;
        } else if (there && (!top || status.st_uid == topStatus.st_uid)) {
            top = at;
            topStatus = status;
        } else if (there) {
            return {};  // a third user on the way: no one command
        }
        if (at == at.parent_path()) return {};  // no folder above is this user's
    }
    if (!top) return {};
    const bool folder = S_ISDIR(topStatus.st_mode);
    // The command on a line of its own with nothing after the path, so that
    // the line pasted into a shell runs as it is.
    return top->string() + " belongs to " + UserNameOf(topStatus.st_uid) +
           ", not to you (a run with sudo leaves its files so). Give it back with:\nsudo chown " +
           (folder ? "-R " : "") + ShellWord(UserNameOf(self) + ":") + " " + ShellWord(top->string());
}

}  // namespace platform
