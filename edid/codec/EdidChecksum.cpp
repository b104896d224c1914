/*
 * Computes and stores an EDID block's checksum from the sum of the bytes before it.
 */
#include "edid/codec/EdidChecksum.h"

namespace edid {

uint8_t EdidBlockChecksum(std::span<const uint8_t> bytesBeforeChecksum) {
    unsigned sum = 0;
    for (uint8_t b : bytesBeforeChecksum) sum += b;
    // For example, a sum of 300 leaves 44 mod 256, giving 212; a sum that is a multiple of 256
    // gives 0 through the outer mod.
    return static_cast<uint8_t>((256 - sum % 256) % 256);
}

uint8_t SetEdidBlockChecksum(std::span<uint8_t, kEdidBlockSize> block) {
    block[kEdidBlockSize - 1] = EdidBlockChecksum(block.first(kEdidBlockSize - 1));
    return block[kEdidBlockSize - 1];
}

}  // namespace edid
