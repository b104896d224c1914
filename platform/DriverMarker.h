#pragma once
// The USB marker file in the system folder. drvprep creates it once its USB
// steps (the bridge's access rule, when a bridge is named; the firmware
// files; the device replay) have succeeded; its absence makes drvprep run
// them. vexbench's "Reinstall USB Drivers" deletes it.

namespace platform {

inline constexpr char kDriverMarkerFile[] = "brivanepatch.dll";

}  // namespace platform
