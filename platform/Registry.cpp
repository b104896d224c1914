/*
 * Implements the registry as a read-modify-write of one text file. Every call loads and parses the
 * whole file, and each change edits the parsed keys and writes the full text back atomically.
 * Reads go through Get, which returns the stored variant; each typed getter accepts it only when
 * the stored alternative matches. Load clears lastError_ first, so LastError reflects only the
 * latest call. A file that is present but unreadable stops a change before Save, so it is never
 * replaced.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace platform {

namespace {

// Bytes below 0x20 and 0x7F count as control bytes. The cast to unsigned char keeps bytes 0x80 and
// up from reading as negative and being rejected.
bool HasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Returns a pointer into keys, valid only until the vector grows. The first key that matches,
// ignoring ASCII case, wins.
RegistryKey* FindKey(std::vector<RegistryKey>& keys, std::string_view name) {
    for (RegistryKey& key : keys) {
        if (EqualsIgnoreAsciiCase(key.name, name)) return &key;
    }
    return nullptr;
}

}  // namespace

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path Registry::DefaultFile() { return SystemFolder() / "registry.txt"; }

bool Registry::SetDword(std::string_view key, std::string_view name, uint32_t value) {
    return Set(key, name, RegistryData(value));
}

bool Registry::SetString(std::string_view key, std::string_view name, std::string_view value) {
    return Set(key, name, RegistryData(std::string(value)));
}

bool Registry::SetBinary(std::string_view key, std::string_view name, const std::vector<uint8_t>& value) {
    return Set(key, name, RegistryData(value));
}

// A value stored as another type reads as nullopt; for example, the string "3" is not DWORD 3.
std::optional<uint32_t> Registry::GetDword(std::string_view key, std::string_view name) const {
    std::optional<RegistryData> data = Get(key, name);
    if (!data || !std::holds_alternative<uint32_t>(*data)) return std::nullopt;
    return std::get<uint32_t>(*data);
}

std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name) const {
    std::optional<RegistryData> data = Get(key, name);
    if (!data || !std::holds_alternative<std::string>(*data)) return std::nullopt;
    return std::get<std::string>(std::move(*data));
}

std::optional<std::vector<uint8_t>> Registry::GetBinary(std::string_view key, std::string_view name) const {
    std::optional<RegistryData> data = Get(key, name);
    if (!data || !std::holds_alternative<std::vector<uint8_t>>(*data)) return std::nullopt;
    return std::get<std::vector<uint8_t>>(std::move(*data));
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    std::vector<RegistryKey> keys;
    if (!Load(keys)) return false;
    RegistryKey* found = FindKey(keys, TrimBlanks(key));
    if (found == nullptr) return true;
    // remove_if moves every case-insensitive match to the tail, so all spellings of the name are
    // removed together.
    const auto removed = std::remove_if(found->values.begin(), found->values.end(),
                                        [&](const RegistryValue& value) { return EqualsIgnoreAsciiCase(value.name, name); });
    // Nothing matched, so the file is not rewritten and the call still reports success.
    if (removed == found->values.end()) return true;
    found->values.erase(removed, found->values.end());
    return Save(keys);
}

bool Registry::Set(std::string_view key, std::string_view name, RegistryData data) {
    key = TrimBlanks(key);
    if (key.empty() || HasControlByte(key)) {
        lastError_ = "Cannot write " + file_.string() + ": the key name is empty or holds control characters";
        return false;
    }
    std::vector<RegistryKey> keys;
    if (!Load(keys)) return false;
    RegistryKey* target = FindKey(keys, key);
    // A new key goes at the end of the file order. target stays valid because keys does not grow
    // again before Save.
    if (target == nullptr) target = &keys.emplace_back(RegistryKey{std::string(key), {}});
    auto existing = std::find_if(target->values.begin(), target->values.end(),
                                 [&](const RegistryValue& value) { return EqualsIgnoreAsciiCase(value.name, name); });
    if (existing != target->values.end()) {
        // Replacing the data keeps the stored spelling of the value name and discards the spelling
        // given here.
        existing->data = std::move(data);
    } else {
        target->values.push_back(RegistryValue{std::string(name), std::move(data)});
    }
    return Save(keys);
}

// Reloads the file on every call so that other writers' changes are seen. The found data can be
// moved out because keys is local.
std::optional<RegistryData> Registry::Get(std::string_view key, std::string_view name) const {
    std::vector<RegistryKey> keys;
    if (!Load(keys)) return std::nullopt;
    RegistryKey* found = FindKey(keys, TrimBlanks(key));
    if (found == nullptr) return std::nullopt;
    for (RegistryValue& value : found->values) {
        if (EqualsIgnoreAsciiCase(value.name, name)) return std::move(value.data);
    }
    return std::nullopt;
}

bool Registry::Load(std::vector<RegistryKey>& keys) const {
    lastError_.clear();
    std::string text;
    if (!ReadFileIfPresent(file_, text, &lastError_, kMaxSettingsFileBytes)) return false;
    keys = ParseRegistryText(text);
    return true;
}

bool Registry::Save(const std::vector<RegistryKey>& keys) {
    return WriteFileAtomically(file_, FormatRegistryText(keys), &lastError_);
}

}  // namespace platform
