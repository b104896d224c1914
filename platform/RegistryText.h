#pragma once
// The text form of the registry file: a [key] line, then one typed value per
// line, e.g.
//
//   [Quorvex BenchDesk Configuration Parameters]
//   "Communication Type"=dword:00000003
//   "Help File"=string:"C:\\bench\\help.chm"
//   "Blob"=binary:01,02,ff
//
// Names and strings are quoted; backslash, quote, CR, LF, tab and other
// control bytes are escaped (\\ \" \r \n \t \xHH); other bytes stay as they
// are. Blank lines and lines starting with ';' or '#' are comments.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using RegistryData = std::variant<uint32_t, std::string, std::vector<uint8_t>>;

struct RegistryValue {
    std::string name;
    RegistryData data;
};

struct RegistryKey {
    std::string name;
    std::vector<RegistryValue> values;
};

// Keys and values in file order. A line that does not parse, or a value line
// before any key, is skipped. A key or value named twice (in any case) is
// kept once, where it first appears, with the last data given for it.
std::vector<RegistryKey> ParseRegistryText(std::string_view text);

std::string FormatRegistryText(const std::vector<RegistryKey>& keys);

}  // namespace platform
