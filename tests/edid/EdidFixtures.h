#pragma once
// The EDID fixtures of tests/edid/fixtures: commented hex, one or two
// 128-byte blocks with valid checksums. Hex bytes separated by blanks; '#'
// starts a comment that runs to the end of the line.
//   analog128.hex   an analog monitor's base block
//   digital128.hex  a digital monitor's base block
//   digital256.hex  a digital base block and a CEA-861 extension (video,
//                   audio, speaker and vendor blocks, two descriptors,
//                   zero padding)

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<uint8_t> LoadEdidFixture(const std::string& name) {
    std::ifstream file(std::string(BENCHDESK_EDID_FIXTURES) + "/" + name);
    if (!file) throw std::runtime_error("no EDID fixture " + name);
    std::vector<uint8_t> bytes;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream hex(line.substr(0, line.find('#')));
        std::string token;
        while (hex >> token) bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return bytes;
}

// The fixture's first 128-byte block.
inline std::array<uint8_t, 128> LoadEdidBlock(const std::string& name) {
    const std::vector<uint8_t> bytes = LoadEdidFixture(name);
    if (bytes.size() < 128) throw std::runtime_error("EDID fixture " + name + " holds no whole block");
    std::array<uint8_t, 128> block{};
    std::copy(bytes.begin(), bytes.begin() + 128, block.begin());
    return block;
}

}  // namespace testing_support
