/*
 * Loads security.cod into the pen's SecurityCode, and creates or replaces the file with owner-only
 * permissions. ReadSecurityFile copies a capped prefix of the file and ends it with a 0.
 * WriteSecurityFile first goes through CreateSecurityFileIfAbsent, so the file exists and is
 * narrowed to owner read and write before the atomic replacement puts the bytes in.
 */
#include "flashwriter/SecurityFile.h"

#include <fcntl.h>

#include <algorithm>

#include "flashwriter/FlashPen.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace flashwriter::fileop {

namespace {

constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

}  // namespace

bool ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen, std::string* error) {
    // One entry is kept back for the terminating 0, so even a full-length file still gets its 0
    // written at entry kMostBytes.
    constexpr size_t kMostBytes = static_cast<size_t>(kSecurityEntries) - 1;
    std::string bytes;
    const bool read = platform::ReadWholeFile(path, bytes, error, kMaxSecurityFileBytes);
    const size_t n = std::min(bytes.size(), kMostBytes);
    for (size_t i = 0; i < n; ++i) pen.SecurityCode[i] = static_cast<uint8_t>(bytes[i]);
    pen.SecurityCode[n] = 0;
    return read;
}

bool CreateSecurityFileIfAbsent(const std::filesystem::path& path, std::string* error) {
    std::error_code code;
    const auto status = std::filesystem::symlink_status(path, code);
    // status follows a symlink, so a link to a regular file is accepted here. symlink_status above
    // sees the link itself, so a dangling link or any other non-regular entry falls to the error
    // below.
    if (std::filesystem::is_regular_file(std::filesystem::status(path, code))) return true;
    if (std::filesystem::exists(status)) {
        SetError(error, "Cannot use " + path.string() + ": not a regular file");
        return false;
    }
    // Created only where nothing is (O_EXCL), so the open never meets a FIFO
    // or device put there since the check above.
    const platform::RegularFile created = platform::RegularFile::Open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!created.IsOpen()) {
        SetError(error, "Cannot create " + path.string() + ": " + created.Reason());
        return false;
    }
    // The 0600 given to open is reduced by the umask, so the owner bits are set again explicitly.
    std::filesystem::permissions(path, kOwnerOnly, std::filesystem::perm_options::replace, code);
    if (code) SetError(error, "Cannot make " + path.string() + " private: " + code.message());
    return !code;
}

bool WriteSecurityFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    // Owner-only before the bytes arrive: the replacement keeps these bits.
    if (!CreateSecurityFileIfAbsent(path, error)) return false;
    std::error_code code;
    // This is repeated for a file that already existed, whose bits may be wider than owner-only.
    std::filesystem::permissions(path, kOwnerOnly, std::filesystem::perm_options::replace, code);
    if (code) {
        SetError(error, "Cannot make " + path.string() + " private: " + code.message());
        return false;
    }
    return platform::WriteFileAtomically(path, bytes, error);
}

}  // namespace flashwriter::fileop
