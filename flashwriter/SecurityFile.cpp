#include "flashwriter/SecurityFile.h"

#include <fstream>

#include "flashwriter/FlashPen.h"

namespace flashwriter::fileop {

void ReadSecurityFile(const std::filesystem::path& path, FlashPen& pen) {
    constexpr size_t kMostBytes = kSecurityEntries - 1;
    std::ifstream in(path, std::ios::binary);
    size_t n = 0;
    char byte = 0;
    while (in && n < kMostBytes && in.get(byte)) pen.SecurityCode[n++] = static_cast<uint8_t>(byte);
    pen.SecurityCode[n] = 0;
}

}  // namespace flashwriter::fileop
