/*
 * Reads the writer entry key from the INI setting, falling back to the default key unless the text
 * is exactly four hex digits.
 */
#include "isp/WriterEntryKey.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "context/SettingNames.h"
#include "platform/IniFile.h"

namespace vex {

uint16_t ReadWriterEntryKey(const platform::IniFile& ini) {
    const std::string text = ini.ReadString(setting::kWriterSection, setting::kWriterEntryKey, "");
    const bool fourHexDigits = text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    // A missing or empty setting, a sign, a space or a fifth digit all fail this test.
    if (!fourHexDigits) return kDefaultWriterEntryKey;
    return static_cast<uint16_t>(std::stoul(text, nullptr, 16));
}

}  // namespace vex
