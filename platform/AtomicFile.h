#pragma once
// The one way the programs replace a file: the new bytes go to a temporary
// file in the same folder, are flushed to disk, and then renamed over the
// target. A reader sees the old file or the new one, never a half-written one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The bound of every settings file (registry, INI, ".par", ".csv",
// "chipport.log"): these hold a few kilobytes, so a larger file is none of
// them and is refused before it is read.
inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

// Replaces (or creates) `path` with `bytes`. A symbolic link is followed, so
// the file it points at is replaced and the link kept. Only a regular file is
// replaced: a folder, FIFO, device or socket at the path (or where its link
// points) is refused ("it is a folder", "not a regular file") and left as it
// is. An existing file keeps its permission bits. On failure the old file is
// untouched, no temporary file is left behind, and `error` (when given) says
// what failed and where ("Cannot write PATH: REASON").
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error);

// Whether WriteFileAtomically could write `path` now, found without
// creating or changing any file: the path names no folder and its folder
// lets this process create and rename files. Otherwise `error` (when given)
// says why, as a failed write would.
bool CanWriteFileAtomically(const std::filesystem::path& path, std::string* error);

// Reads the whole regular file as bytes, opened as RegularFile opens it. On
// failure `out` is left as it was. A FIFO, device or socket is refused unread
// ("not a regular file"), so a reader never waits on one; a file larger than
// maxBytes (every reader names the bound of what it reads) is refused
// ("larger than N bytes") before anything is read. `error`: "Cannot read
// PATH: REASON".
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error, size_t maxBytes);

// For read-modify-write and settings: a missing file reads as empty; any
// other failure (no permission, a folder or FIFO in the way, too large) is an
// error, so the caller does not replace a file it could not read.
bool ReadFileIfPresent(const std::filesystem::path& path, std::string& out, std::string* error, size_t maxBytes);

}  // namespace platform
