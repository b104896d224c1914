#pragma once
// INI files with the semantics of Windows private profile strings: section
// and key names are case-insensitive (ASCII), blanks around keys and values
// are ignored, and anything missing gives the caller's default. The file is
// read afresh on every call, so two programs see each other's writes. A file
// that is there but cannot be read (a folder, FIFO or device in its place, a
// file larger than kMaxSettingsFileBytes) reads as missing, and LastError
// says why; a write then refuses to replace it.
//
// Writes keep the file's order, comments and other lines, write CR LF line
// ends, and replace the file atomically. Values are bytes: text in a code
// page is stored as it is.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A profile value's text as ReadInt reads it.
int ProfileInt(std::string_view text, int fallback);

class IniFile {
public:
    explicit IniFile(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }

    // The value with blanks trimmed and one pair of enclosing double quotes
    // removed; `fallback` when the file, section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;

    // Like GetPrivateProfileInt: the optional sign and leading decimal digits
    // of the value ("12abc" gives 12, "abc" gives 0; wraps like a 32-bit
    // int); `fallback` when the key is missing or its value empty
    // (ProfileInt of the text).
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;

    // Replaces the key's value where it stands, or appends the key at the end
    // of its section, creating the section and the file as needed. A name or
    // value that cannot be stored on one line is refused and nothing changes.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key (every copy of it in the section). True when the key is
    // gone afterwards, also when it was never there.
    bool DeleteKey(std::string_view section, std::string_view key);

    // The section's key names in file order, each once, as spelled in the file.
    std::vector<std::string> Keys(std::string_view section) const;

    // Why the last call failed: a file there that could not be read ("Cannot
    // read PATH: REASON"), or a refused write or delete. Empty after a call
    // that went through; a missing file is no failure.
    const std::string& LastError() const { return lastError_; }

private:
    // The file's bytes; empty when it is missing or cannot be read.
    std::string ReadBytes() const;

    std::filesystem::path file_;
    mutable std::string lastError_;
};

}  // namespace platform
