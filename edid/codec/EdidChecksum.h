#pragma once
// The checksum rule of a 128-byte EDID block: its last byte makes the whole
// block sum to 0 modulo 256.

#include <cstdint>
#include <span>

namespace edid {

constexpr int kEdidBlockSize = 128;

// The checksum byte for the bytes before it: (256 - sum mod 256) mod 256.
uint8_t EdidBlockChecksum(std::span<const uint8_t> bytesBeforeChecksum);

// Sets the last byte of a 128-byte block from the 127 before it and returns it.
uint8_t SetEdidBlockChecksum(std::span<uint8_t, kEdidBlockSize> block);

}  // namespace edid
