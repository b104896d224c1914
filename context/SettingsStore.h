#pragma once
// The persistent settings of vexbench: one DWORD per setting under a
// registry key, and the INI file "vexbench.ini" in the system folder
// for texts (file paths, the full-document help flag, colours), and the two
// folders the program keeps its files in. Every call opens the store afresh;
// nothing is cached between calls, except a value that could not be stored:
// it is kept for the rest of the run and read back in place of the file's,
// so the control that set it keeps the user's choice.
//
// A settings file that is there but cannot be read (a FIFO or folder in its
// place, a file past the settings bound) reads as holding nothing, so every
// window starts with its defaults; that, and a value that cannot be stored,
// is told once per file and run, naming the file and the reason.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace vex {

// The value a load delivers for a setting that cannot be read.
constexpr uint32_t kMissingSetting = 0xFFFFFFFE;

class SettingsStore;

// The INI file as the windows use it (SettingsStore::Ini): the calls of
// platform::IniFile, with this run's unstored values read first and a
// failure told through the store.
class SettingsIni {
public:
    const std::filesystem::path& File() const { return file_.File(); }
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;
    // False when the value could not be stored; it is kept for this run.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    const std::string& LastError() const { return file_.LastError(); }

private:
    friend class SettingsStore;
    SettingsIni(SettingsStore& store, std::filesystem::path file);
    std::string KeptKey(std::string_view section, std::string_view key) const;

    SettingsStore& store_;
    platform::IniFile file_;
};

class SettingsStore {
public:
    static constexpr const char* kKey = "Quorvex BenchDesk Configuration Parameters";
    static constexpr const char* kIniName = "vexbench.ini";

    SettingsStore(platform::Registry& registry, std::filesystem::path systemFolder,
                  std::filesystem::path programFolder);

    // Where a problem with a settings file is told (once per file and run):
    // the message names the file and the reason, and for a file or folder a
    // run with sudo took over, whose it is and how to give it back. Without
    // one nothing is told.
    void TellProblemsTo(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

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
    SettingsIni Ini() { return SettingsIni(*this, IniFilePath); }

    // 1 when the full register document is unlocked.
    int32_t FullSpecHelp = 0;

private:
    friend class SettingsIni;
    // A file there that could not be read; a value that could not be stored.
    void ReadFailed(const std::filesystem::path& file, const std::string& error);
    void StoreFailed(const std::filesystem::path& file, const std::string& error);
    void TellOnce(const std::filesystem::path& file, const std::string& text);

    platform::Registry& registry_;
    std::filesystem::path systemFolder_;
    std::filesystem::path programFolder_;
    std::function<void(const std::string&)> tell_;
    std::set<std::filesystem::path> toldFiles_;
    // Values that could not be stored, for the rest of the run: registry
    // values by lower-case name, INI texts by file, section and key.
    std::map<std::string, uint32_t> keptValues_;
    std::map<std::string, std::string> keptTexts_;
};

}  // namespace vex
