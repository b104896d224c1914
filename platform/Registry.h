#pragma once
// Named, typed values under keys, in place of the Windows registry: a text
// file (see RegistryText.h) that is read afresh on every Get, so two programs
// see each other's writes, and rewritten whole and atomically on every change.
// Key and value names are case-insensitive (ASCII); the first spelling stored
// is kept. A file that is there but cannot be read (a folder, FIFO or device
// in its place, a file larger than kMaxSettingsFileBytes) reads as empty, and
// LastError says why; a change then refuses to replace it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryText.h"

namespace platform {

class Registry {
public:
    explicit Registry(std::filesystem::path file);

    // registry.txt in the system folder.
    static std::filesystem::path DefaultFile();

    const std::filesystem::path& File() const { return file_; }

    // A key name must not be empty or hold control bytes; a value name may be
    // anything (the empty name is the key's default value). A change that
    // cannot be made changes nothing and returns false; LastError says why.
    bool SetDword(std::string_view key, std::string_view name, uint32_t value);
    bool SetString(std::string_view key, std::string_view name, std::string_view value);
    bool SetBinary(std::string_view key, std::string_view name, const std::vector<uint8_t>& value);

    // nullopt when the file, key or value is missing or the value has another type.
    std::optional<uint32_t> GetDword(std::string_view key, std::string_view name) const;
    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    std::optional<std::vector<uint8_t>> GetBinary(std::string_view key, std::string_view name) const;

    // True when the value is gone afterwards, also when it was never there.
    bool DeleteValue(std::string_view key, std::string_view name);

    // Why the last call failed: a file there that could not be read ("Cannot
    // read PATH: REASON"), or a refused change. Empty after a call that went
    // through; a missing file is no failure.
    const std::string& LastError() const { return lastError_; }

private:
    bool Set(std::string_view key, std::string_view name, RegistryData data);
    std::optional<RegistryData> Get(std::string_view key, std::string_view name) const;
    bool Load(std::vector<RegistryKey>& keys) const;
    bool Save(const std::vector<RegistryKey>& keys);

    std::filesystem::path file_;
    mutable std::string lastError_;
};

}  // namespace platform
