#pragma once
// Where the programs keep their files: the system folder stands in for the
// Windows directory, the program folder is where the running binary lives.

#include <filesystem>

namespace platform {

// $BENCHDESK_SYSDIR, else $XDG_CONFIG_HOME/benchdesk, else
// $HOME/.config/benchdesk. The folder is created when missing; when that
// fails the path is still returned and the first file access reports it.
std::filesystem::path SystemFolder();

// Where the programs of one user meet while they run (the simulated
// printer port's lock): $XDG_RUNTIME_DIR/benchdesk, else the system folder.
// Created (owner only) when missing.
std::filesystem::path RuntimeFolder();

// The folder of the running executable (/proc/self/exe); empty when unknown.
std::filesystem::path ProgramFolder();

}  // namespace platform
