#include "flashwriter/SecurityFile.h"

#include <fstream>

#include "flashwriter/FlashPen.h"
#include "platform/AtomicFile.h"

namespace flashwriter::fileop {

void ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen) {
    constexpr size_t kMostBytes = kSecurityEntries - 1;
    std::ifstream in(path, std::ios::binary);
    size_t n = 0;
    char byte = 0;
    while (in && n < kMostBytes && in.get(byte)) pen.SecurityCode[n++] = static_cast<uint8_t>(byte);
    pen.SecurityCode[n] = 0;
}

namespace {

constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

}  // namespace

bool CreateSecurityFileIfAbsent(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return true;
    if (std::filesystem::exists(path, error)) return false;
    { std::ofstream create(path, std::ios::binary); if (!create) return false; }
    std::filesystem::permissions(path, kOwnerOnly, std::filesystem::perm_options::replace, error);
    return !error;
}

bool WriteSecurityFile(const std::filesystem::path& path, std::string_view bytes) {
    // Owner-only before the bytes arrive: the replacement keeps these bits.
    if (!CreateSecurityFileIfAbsent(path)) return false;
    std::error_code error;
    std::filesystem::permissions(path, kOwnerOnly, std::filesystem::perm_options::replace, error);
    return !error && platform::WriteFileAtomically(path, bytes, nullptr);
}

}  // namespace flashwriter::fileop
