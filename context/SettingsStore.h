#pragma once
// The persistent settings of vexbench: one DWORD per setting under a
// registry key, and the INI file "vexbench.ini" in the system folder
// for texts (file paths, the full-document help flag, colours), and the two
// folders the program keeps its files in. Every call opens the store afresh;
// nothing is cached between calls.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace vex {

// The value a load delivers for a setting that cannot be read.
constexpr uint32_t kMissingSetting = 0xFFFFFFFE;

class SettingsStore {
public:
    static constexpr const char* kKey = "Quorvex BenchDesk Configuration Parameters";
    static constexpr const char* kIniName = "vexbench.ini";

    SettingsStore(platform::Registry& registry, std::filesystem::path systemFolder,
                  std::filesystem::path programFolder);

    // Stores *value under name; a null pointer stores nothing.
    void SetParam(const int32_t* value, const std::string& name);
    void SetParam(const uint32_t* value, const std::string& name);
    // Loads name into *value: kMissingSetting when it is missing or its data
    // is longer than four bytes. Data of up to four bytes is taken as a
    // little-endian number whatever its type (a string counts its
    // terminating zero, as the registry stores it).
    void LoadParam(uint32_t* value, const std::string& name);

    // Convenience for callers that test against a default.
    uint32_t Load(const std::string& name);
    void Store(const std::string& name, uint32_t value);

    // Set by the connection window when it is first shown.
    std::filesystem::path IniFilePath;
    std::filesystem::path DefaultIniFilePath() const { return systemFolder_ / kIniName; }
    // The folder of the settings and the program's own files (dumps, logs),
    // and the folder the program was installed in (help file, helpers).
    const std::filesystem::path& SystemFolder() const { return systemFolder_; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    platform::IniFile Ini() const { return platform::IniFile(IniFilePath); }

    // 1 when the full register document is unlocked.
    int32_t FullSpecHelp = 0;

private:
    platform::Registry& registry_;
    std::filesystem::path systemFolder_;
    std::filesystem::path programFolder_;
};

}  // namespace vex
