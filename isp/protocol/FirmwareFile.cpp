/*
 * Reads a chosen firmware file whole through platform::ReadWholeFile, capped at
 * kFirmwareFileLimit, after refusing an empty path with its own message.
 */
#include "isp/protocol/FirmwareFile.h"

#include "platform/AtomicFile.h"

namespace vex {

std::optional<std::string> ReadFirmwareFile(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error != nullptr) *error = "No file is chosen";
        return std::nullopt;
    }
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, error, kFirmwareFileLimit)) return std::nullopt;
    return bytes;
}

}  // namespace vex
