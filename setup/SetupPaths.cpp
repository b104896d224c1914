/*
 * Builds every path drvprep uses from three bases: the system root, the install folder and the
 * user's system folder.
 */
#include "setup/SetupPaths.h"

#include "platform/DriverMarker.h"
#include "platform/Folders.h"

namespace setup {

SetupPaths SetupPathsUnder(const std::filesystem::path& root, const std::filesystem::path& installFolder,
                           const std::filesystem::path& systemFolder) {
    SetupPaths paths;
    paths.installFolder = installFolder;
    paths.portLibrary = root / "sys/module/ppdev";
    paths.usbMarker = systemFolder / platform::kDriverMarkerFile;
    paths.firmwareStampToInstall = installFolder / "brivane.spt";
    // The installed stamp lives under the root, and its name differs in case from the shipped one:
    // brivane.spt against Brivane.spt.
    paths.installedFirmwareStamp = root / "var/lib/benchdesk/Brivane.spt";
    paths.mainProgram = installFolder / "vexbench";
    paths.helper = installFolder / "drvprep-helper";
    return paths;
}

SetupPaths SystemSetupPaths() {
    // The root is "/", so each root-based path above becomes an absolute system path.
    return SetupPathsUnder("/", platform::ProgramFolder(), platform::SystemFolder());
}

}  // namespace setup
