#include "isp/WriterEntryKey.h"

#include <cctype>
#include <string>

#include "context/SettingNames.h"
#include "platform/IniFile.h"

namespace vex {

uint16_t ReadWriterEntryKey(const platform::IniFile& ini) {
    const std::string text = ini.ReadString(setting::kWriterSection, setting::kWriterEntryKey, "");
    if (text.size() != 4) return kDefaultWriterEntryKey;
    uint16_t key = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return kDefaultWriterEntryKey;
        key = static_cast<uint16_t>(key << 4 | std::stoi(std::string(1, c), nullptr, 16));
    }
    return key;
}

}  // namespace vex
