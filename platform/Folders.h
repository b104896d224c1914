#pragma once
// Where the programs keep their files: the system folder stands in for the
// Windows directory, the program folder is where the running binary lives.

#include <filesystem>

namespace platform {

// $BENCHDESK_SYSDIR, else $XDG_CONFIG_HOME/benchdesk, else
// $HOME/.config/benchdesk. The folder is created when missing; when that
// fails the path is still returned and the first file access reports it.
std::filesystem::path SystemFolder();

// The folder of the running executable (/proc/self/exe); empty when unknown.
std::filesystem::path ProgramFolder();

}  // namespace platform
