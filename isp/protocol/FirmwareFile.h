#pragma once
// The firmware files the user chooses for the ISP windows (bank files,
// writer files, the extend files the discovery looks at), read whole before
// anything parses them. Only a regular file is read: a FIFO or a device
// would keep a reader waiting, and a file far larger than any firmware
// file of one bank is refused before a byte is read.

#include <cstddef>
#include <optional>
#include <string>

namespace vex {

// A 64 KB bank in Intel HEX records of one byte takes under 1 MB; four
// times that leaves room for blank lines and long line ends. A raw file is
// used only up to its bank's size.
inline constexpr size_t kFirmwareFileLimit = size_t{4} << 20;

// The file's bytes; nothing when it cannot be read, is no regular file or
// is larger than kFirmwareFileLimit, and then `error` (when given) says why:
// "Cannot read PATH: REASON", for the windows' messages to add.
std::optional<std::string> ReadFirmwareFile(const std::string& path, std::string* error = nullptr);

}  // namespace vex
