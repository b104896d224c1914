#pragma once
// The ISP entry file security.cod: its bytes in file order into
// SecurityCode (the ISP slave address, the number of codes, the codes).

#include <filesystem>
#include <string_view>

namespace flashwriter {

struct FlashPen;

namespace fileop {
// Reads at most 10 bytes into SecurityCode entries 0 to n - 1 and sets entry
// n to 0; later entries keep their values. A file that cannot be read
// counts as empty. The codes are secret: nothing here reports them.
void ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen);
// Creates an empty file, readable and writable by its owner only, when
// there is none; false when it neither is nor can be made.
bool CreateSecurityFileIfAbsent(const std::filesystem::path& path);
// Replaces the file with bytes at once, owner-only; false when it could not.
bool WriteSecurityFile(const std::filesystem::path& path, std::string_view bytes);
}  // namespace fileop

}  // namespace flashwriter
