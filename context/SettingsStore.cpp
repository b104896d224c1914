#include "context/SettingsStore.h"

#include <vector>

namespace vex {

SettingsStore::SettingsStore(platform::Registry& registry, std::filesystem::path systemFolder,
                             std::filesystem::path programFolder)
    : registry_(registry), systemFolder_(std::move(systemFolder)), programFolder_(std::move(programFolder)) {}

void SettingsStore::SetParam(const int32_t* value, const std::string& name) {
    if (!value) return;
    registry_.SetDword(kKey, name, static_cast<uint32_t>(*value));
}

void SettingsStore::SetParam(const uint32_t* value, const std::string& name) {
    if (!value) return;
    registry_.SetDword(kKey, name, *value);
}

void SettingsStore::LoadParam(uint32_t* value, const std::string& name) {
    if (!value) return;
    *value = kMissingSetting;
    if (auto dword = registry_.GetDword(kKey, name)) {
        *value = *dword;
        return;
    }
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

void SettingsStore::Store(const std::string& name, uint32_t value) { SetParam(&value, name); }

}  // namespace vex
