#pragma once
// The names under which vexbench keeps its settings: registry values (one
// DWORD each under SettingsStore::kKey) and sections and keys of the INI
// file. Every window that stores or loads a setting names it from here.

#include <string>

namespace vex::setting {

// Registry values.
inline constexpr const char* kCommunicationType = "Communication Type";
inline constexpr const char* kIspType = "Isp Type";
inline constexpr const char* kComPort = "Com Port";
inline constexpr const char* kBaudRate = "Baud Rate";
inline constexpr const char* kAutoSearch = "Auto Search Extend Part";
inline constexpr const char* kUseHotKey = "Use Hot Key";
inline constexpr const char* kIicRate = "IIC Rate";
inline constexpr const char* kUsbRate = "USB Rate";
inline constexpr const char* kUsbIicPageRate = "USB IICPage Rate";
inline constexpr const char* kSlaveSelection = "DDC Slave Address Selection";
inline constexpr const char* kSlaveCustom = "DDC Slave Address Custom";
inline constexpr const char* kGammaType = "Gamma Type";
inline constexpr const char* kAutoStartAfterIsp = "Auto Start After ISP";
inline constexpr const char* kAutoClearEnable = "Auto clear items Enable";
inline constexpr const char* kAutoClearSelection = "Auto clear items Selection";
inline constexpr const char* kAutoStopEnable = "Auto stop minutes Enable";
inline constexpr const char* kAutoStopSelection = "Auto stop minutes Selection";

// INI file: the register-help file and the full-document flag.
inline constexpr const char* kHelpSection = "Help File Path";
inline constexpr const char* kHelpFileKey = "FilePathName";
inline constexpr const char* kFullSpecKey = "UseFullSpecFlag";
// INI file: the password of the full-document lock (never shown or logged).
inline constexpr const char* kHelpLockSection = "Help Lock";
inline constexpr const char* kHelpLockPasswordKey = "Password";
// INI file: the two dumps the "load Compare Files" window compares last, as
// full file paths.
inline constexpr const char* kCompareBackupSection = "CompareBackupFilePath";
inline constexpr const char* kCompareCurrentSection = "CompareCurrentFilePath";
inline constexpr const char* kCompareFileKey = "FileSavePath";
inline constexpr const char* kPhaseSearchSection = "Phase Search", *kPhaseLogFolderKey = "PhaseLogFolder";
inline constexpr const char *kWriterSection = "Writer", *kWriterEntryKey = "EntryKey";  // the writer's entry key (secret)
// INI file: an ISP window's bank file, "File1" for bank 0, in the window's
// own section.
inline std::string FileKey(int bank) { return "File" + std::to_string(bank + 1); }

}  // namespace vex::setting
