#pragma once
// The HDCP key data of the loaded key file: 42 key blocks and 5 value
// blocks of 8 bytes, and their sum. Keys are secrets: the bytes are zeroed
// when cleared and when the data goes, and the data is never copied.

#include <array>
#include <cstdint>
#include <string>

namespace vex {

struct HdcpKeyData {
    static constexpr int kKeyBytes = 336;  // 42 blocks of 8
    static constexpr int kValueBytes = 40;  // 5 blocks of 8
    static constexpr int kBlockSize = 8;
    static constexpr int kKeyBlocks = kKeyBytes / kBlockSize;
    static constexpr int kValueBlocks = kValueBytes / kBlockSize;

    HdcpKeyData() = default;
    HdcpKeyData(const HdcpKeyData&) = delete;
    HdcpKeyData& operator=(const HdcpKeyData&) = delete;
    ~HdcpKeyData() { Wipe(); }

    std::array<uint8_t, kKeyBytes> HdcpKeyBytes{};
    std::array<uint8_t, kValueBytes> HdcpKeyValues{};
    // Sum of the loaded file's key and value bytes.
    uint32_t HdcpKeySum = 0;
    // The current key file's name, without its folder.
    std::string name;

    // Zeroes the key and value bytes.
    void Wipe();
    // The sum of all key and value bytes now held.
    uint32_t Sum() const;
};

}  // namespace vex
