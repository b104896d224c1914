#pragma once
// Where the programs keep their files: the system folder stands in for the
// Windows directory, the program folder is where the running binary lives.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// $BENCHDESK_SYSDIR, else $XDG_CONFIG_HOME/benchdesk, else
// $HOME/.config/benchdesk. The folder is created when missing; when that
// fails the path is still returned and the first file access reports it.
std::filesystem::path SystemFolder();

// Where the programs of one user meet while they run (the simulated
// printer port's lock): a folder of this user's own that no one else may
// enter, so nothing another user (root included) made can stand in the way
// or in the middle. $XDG_RUNTIME_DIR/benchdesk when $XDG_RUNTIME_DIR is this
// user's, mode 0700 (not one left from another user by su without "-");
// else $TMPDIR/runtime-USER/benchdesk ($TMPDIR: /tmp when unset), the
// runtime folder Qt falls back to. A folder is made (mode 0700) when missing
// and taken only when it is then a folder, not a link, owned by this user
// with mode 0700. nullopt when neither can be had; whyNone then says why.
std::optional<std::filesystem::path> RuntimeFolder(std::string* whyNone = nullptr);

// The folder of the running executable (/proc/self/exe); empty when unknown.
std::filesystem::path ProgramFolder();

}  // namespace platform
