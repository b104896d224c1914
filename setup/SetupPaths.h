#pragma once
// Where drvprep looks and what it starts. The install folder holds drvprep,
// vexbench, drvprep-helper and the firmware files to install.

#include <filesystem>

namespace setup {

struct SetupPaths {
    std::filesystem::path installFolder;
    std::filesystem::path portLibrary;             // present once the port driver is loaded
    std::filesystem::path usbMarker;               // the USB marker file
    std::filesystem::path firmwareStampToInstall;  // brivane.spt in the install folder
    std::filesystem::path installedFirmwareStamp;  // Brivane.spt beside the installed firmware
    std::filesystem::path mainProgram;             // vexbench
    std::filesystem::path helper;                  // drvprep-helper
};

// The layout with the system's root at root, the given install folder and
// the user's system folder (where the USB marker lives).
SetupPaths SetupPathsUnder(const std::filesystem::path& root, const std::filesystem::path& installFolder,
                           const std::filesystem::path& systemFolder);

// This machine's: root "/", the running program's folder, the user's system
// folder.
SetupPaths SystemSetupPaths();

}  // namespace setup
