#pragma once
// Who may change a file or folder: its owner and whether anyone else may
// write it. Used before running a program with raised rights, and to tell a
// user whose settings a run with sudo took over how to get them back.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct FileOwner {
    unsigned uid = 0;
    bool folder = false;
    bool regularFile = false;
    bool writableByOthers = false;  // by its group or by anyone
};

// Follows symbolic links; nullopt when the path cannot be examined.
std::optional<FileOwner> FileOwnerOf(const std::filesystem::path& path);

// When `path`, or the folders on the way to it, belong to another user while
// a folder above them is this user's own (what a program run with "sudo -E"
// leaves in the user's folders): whose they are and the command that gives
// them back, the topmost of them named ("... belongs to root, not to you
// (a run with sudo leaves its files so). Give it back with:" and on a line
// of its own, last, "sudo chown -R USER: PATH", the path quoted for the
// shell where it needs it and nothing after it). Empty when nothing on the
// way is another user's, or when no folder above is this user's (a folder
// installed for everyone).
std::string GiveBackRemedy(const std::filesystem::path& path);

}  // namespace platform
