#include "isp/protocol/FirmwareFile.h"

#include "platform/AtomicFile.h"

namespace vex {

std::optional<std::string> ReadFirmwareFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || !platform::ReadWholeFile(path, bytes, nullptr, kFirmwareFileLimit)) return std::nullopt;
    return bytes;
}

}  // namespace vex
