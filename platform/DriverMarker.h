#pragma once
// The USB marker file in the system folder. drvprep creates it once the USB
// bridge's access rules are installed; its absence makes drvprep install
// them. vexbench's "Reinstall USB Drivers" deletes it.

namespace platform {

inline constexpr char kDriverMarkerFile[] = "brivanepatch.dll";

}  // namespace platform
