#pragma once
// The ISP entry file security.cod: its bytes in file order into
// SecurityCode (the ISP slave address, the number of codes, the codes).

#include <filesystem>

namespace flashwriter {

struct FlashPen;

namespace fileop {
// Reads at most 10 bytes into SecurityCode entries 0 to n - 1 and sets entry
// n to 0; later entries keep their values. A file that cannot be read
// counts as empty. The codes are secret: nothing here reports them.
void ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen);
}  // namespace fileop

}  // namespace flashwriter
