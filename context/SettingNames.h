#pragma once
// The names under which vexbench keeps its settings: registry values (one
// DWORD each under SettingsStore::kKey) and sections and keys of the INI
// file. Every window that stores or loads a setting names it from here.

#include <array>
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

// Registry values of the ISP windows.
inline constexpr const char* kKsx7310Erase = "KSX 7310 Mass or Page Erase";
inline constexpr const char* kKsx7310Verify = "KSX 7310 CRC or CheckSum";
inline constexpr const char* kKsx7310TrueSize = "KSX7310TrueSize";
inline constexpr const char* kKsx7310Download = "KSX 7310 Download Type";
inline constexpr const char* kKsx7310ExtendTrueSize = "KSX 7310 Extend true size";
inline constexpr const char* kKsx7320Download = "KSX 7320 Download Type";
inline constexpr const char* kKsx7320Address = "KSX 7320 ISP Address";
inline constexpr const char* kKsx7320TrueSize = "KSX7320TrueSize";
inline constexpr const char* kKsx7320Erase = "KSX 7320 Mass or Page Erase";
inline constexpr const char* kKsx7320ExtendTrueSize = "KSX 7320 Extend true size";

// INI file: the ISP windows' bank files, one section per window, a bank's
// path under "File1", "File2" ... (bank 0 first) and, in the "Serial Flash"
// window, its tick under "Check1", "Check2" ...
inline constexpr const char* kSerialFlashFileSection = "KSX6690 File Path";
inline constexpr const char* kKsx7310FileSection = "KSX7310 File Path";
inline constexpr const char* kKsx7320FileSection = "KSX7320 File Path";
inline std::string BankFileKey(int bank) { return "File" + std::to_string(bank + 1); }
inline std::string BankCheckKey(int bank) { return "Check" + std::to_string(bank + 1); }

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
// INI file: the OD page's six band colours, one key per band in band order.
inline constexpr const char* kOdColorSection = "ColorRef";
inline constexpr std::array<const char*, 6> kOdColorKeys{"ColorRefOne", "ColorRefTwo", "ColorRefThr",
                                                         "ColorRefFou", "ColorRefFiv", "ColorRefSix"};
inline constexpr const char *kWriterSection = "Writer", *kWriterEntryKey = "EntryKey";  // the writer's entry key (secret)

}  // namespace vex::setting
