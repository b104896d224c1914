#pragma once
// The ISP entry file security.cod: its bytes in file order into
// SecurityCode (the ISP slave address, the number of codes, the codes).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace flashwriter {

struct FlashPen;

namespace fileop {
// The largest security.cod read: the security window writes at most 6
// bytes and at most 10 are used; a larger file is refused unread.
constexpr size_t kMaxSecurityFileBytes = 1024;

// Reads at most 10 bytes into SecurityCode entries 0 to n - 1 and sets entry
// n to 0; later entries keep their values. A file that cannot be read (none,
// a FIFO, one over kMaxSecurityFileBytes) counts as empty; false then, with
// `error` saying why. The codes are secret: nothing here reports them.
bool ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen, std::string* error = nullptr);
// Creates an empty file, readable and writable by its owner only, when
// there is none; false with `error` when it neither is a regular file nor
// can be made ("Cannot create PATH: REASON").
bool CreateSecurityFileIfAbsent(const std::filesystem::path& path, std::string* error = nullptr);
// Replaces the file with bytes at once, owner-only; false with `error`
// ("Cannot write PATH: REASON") when it could not, the old file untouched.
bool WriteSecurityFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
}  // namespace fileop

}  // namespace flashwriter
