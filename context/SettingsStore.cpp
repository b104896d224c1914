/*
 * Carries out the settings store's reads and writes, each passed straight to the registry or the
 * INI file, with a run-long memory of values that failed to store. A failed write keeps its value
 * under a normalised key, and a later load or INI read of that name returns the kept value instead
 * of asking the file. A later write that succeeds drops the kept copy. Read and store failures go
 * through ReadFailed or StoreFailed to TellOnce, which reports each file at most once per run.
 */
#include "context/SettingsStore.h"

#include <vector>

#include "platform/AsciiText.h"
#include "platform/FileOwner.h"

namespace vex {

SettingsIni::SettingsIni(SettingsStore& store, std::filesystem::path file)
    : store_(store), file_(std::move(file)) {}

// Names as the INI file matches them: blanks trimmed, any case.
std::string SettingsIni::KeptKey(std::string_view section, std::string_view key) const {
    // The file path leads the key, so the same section and key in two INI files are kept apart; "
    // Help File Path " and "help file path" give the same key.
    return File().string() + '\n' + platform::AsciiLowerCase(platform::TrimBlanks(section)) + '\n' +
           platform::AsciiLowerCase(platform::TrimBlanks(key));
}

std::string SettingsIni::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (const auto kept = store_.keptTexts_.find(KeptKey(section, key)); kept != store_.keptTexts_.end()) {
        return kept->second;
    }
    std::string text = file_.ReadString(section, key, fallback);
    // The text is still returned after a read error; the error is only told.
    if (!file_.LastError().empty()) store_.ReadFailed(File(), file_.LastError());
    return text;
}

int SettingsIni::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    // A kept text is parsed with ProfileInt and the caller's fallback, as a text read from the
    // file would be.
    if (const auto kept = store_.keptTexts_.find(KeptKey(section, key)); kept != store_.keptTexts_.end()) {
        return platform::ProfileInt(kept->second, fallback);
    }
    const int value = file_.ReadInt(section, key, fallback);
    if (!file_.LastError().empty()) store_.ReadFailed(File(), file_.LastError());
    return value;
}

bool SettingsIni::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (file_.WriteString(section, key, value)) {
        store_.keptTexts_.erase(KeptKey(section, key));
        return true;
    }
    // The value is kept exactly as given; only the key is normalised.
    store_.keptTexts_[KeptKey(section, key)] = std::string(value);
    store_.StoreFailed(File(), file_.LastError());
    return false;
}

SettingsStore::SettingsStore(platform::Registry& registry, std::filesystem::path systemFolder,
                             std::filesystem::path programFolder)
    : registry_(registry), systemFolder_(std::move(systemFolder)), programFolder_(std::move(programFolder)) {}

void SettingsStore::SetParam(const int32_t* value, const std::string& name) {
    if (!value) return;
    // The signed value is stored bit for bit: -1 goes to the registry as 0xFFFFFFFF.
    const uint32_t number = static_cast<uint32_t>(*value);
    SetParam(&number, name);
}

void SettingsStore::SetParam(const uint32_t* value, const std::string& name) {
    if (!value) return;
    if (registry_.SetDword(kKey, name, *value)) {
        // Kept values are keyed by lower-case name, so "USB Rate" and "usb rate" share one entry.
        keptValues_.erase(platform::AsciiLowerCase(name));
        return;
    }
    keptValues_[platform::AsciiLowerCase(name)] = *value;
    StoreFailed(registry_.File(), registry_.LastError());
}

void SettingsStore::LoadParam(uint32_t* value, const std::string& name) {
    if (!value) return;
    if (const auto kept = keptValues_.find(platform::AsciiLowerCase(name)); kept != keptValues_.end()) {
        *value = kept->second;
        return;
    }
    *value = kMissingSetting;
    if (auto dword = registry_.GetDword(kKey, name)) {
        *value = *dword;
        return;
    }
    // A nonempty LastError means the registry itself could not be read, so it is told and the
    // value stays missing rather than trying other types.
    if (!registry_.LastError().empty()) {
        ReadFailed(registry_.File(), registry_.LastError());
        return;
    }
    // Data of another type is taken as a little-endian number if it fits in four bytes: the string
    // "7" gives bytes 0x37 0x00, so 55; binary {0x34, 0x12} gives 0x1234; "1234" with its zero is
    // five bytes and stays missing.
    std::vector<uint8_t> data;
    if (auto text = registry_.GetString(kKey, name)) {
        data.assign(text->begin(), text->end());
        data.push_back(0);
    } else if (auto binary = registry_.GetBinary(kKey, name)) {
        data = *binary;
    } else {
        return;
    }
    if (data.size() > 4) return;
    uint32_t number = 0;
    for (size_t i = 0; i < data.size(); ++i) number |= uint32_t{data[i]} << (8 * i);
    *value = number;
}

uint32_t SettingsStore::Load(const std::string& name) {
    uint32_t value = kMissingSetting;
    LoadParam(&value, name);
    return value;
}

// SetParam gets the address of this copy, so it is never null.
void SettingsStore::Store(const std::string& name, uint32_t value) { SetParam(&value, name); }

void SettingsStore::ReadFailed(const std::filesystem::path& file, const std::string& error) {
    TellOnce(file, error +
                       ".\nThe settings stored there are not used: the program starts with its defaults, and "
                       "settings you change are kept only until it ends.");
}

void SettingsStore::StoreFailed(const std::filesystem::path& file, const std::string& error) {
    TellOnce(file, error + ".\nSettings you change are kept only until the program ends.");
}

void SettingsStore::TellOnce(const std::filesystem::path& file, const std::string& text) {
    // The file counts as told even when no callback is set, so a callback set later never hears of
    // it.
    if (!toldFiles_.insert(file).second) return;
    // A file (or the folder) a run with sudo took over is named with whose
    // it is and how to give it back.
    const std::string giveBack = platform::GiveBackRemedy(file);
    if (tell_) tell_(giveBack.empty() ? text : text + "\n" + giveBack);
}

}  // namespace vex
