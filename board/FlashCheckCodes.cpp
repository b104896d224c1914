/*
 * Computes table-driven CRC-8 and CRC-16 and 16-bit byte and word sums over a byte buffer. Each
 * table entry is what eight shifts of the register make of one top-byte value, so each input byte
 * costs one lookup.
 */
#include "board/FlashCheckCodes.h"

#include <array>

namespace board {

namespace {

// Shift-register tables, one entry per value of the register's top byte.
constexpr std::array<uint8_t, 256> MakeCrc8Table() {
    std::array<uint8_t, 256> table{};
    for (int top = 0; top < 256; ++top) {
        unsigned reg = static_cast<unsigned>(top);
        // The test reads the bit before the shift, and XOR with 0x107 clears the bit pushed out to
        // 0x100 while applying the low terms.
        for (int shift = 0; shift < 8; ++shift) reg = (reg << 1) ^ ((reg & 0x80) ? 0x107u : 0u);
        table[top] = static_cast<uint8_t>(reg);
    }
    return table;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (int top = 0; top < 256; ++top) {
        unsigned reg = static_cast<unsigned>(top) << 8;
        // Same as the CRC-8 table one byte higher: 0x11021 clears the bit shifted out to 0x10000.
        for (int shift = 0; shift < 8; ++shift) reg = (reg << 1) ^ ((reg & 0x8000) ? 0x11021u : 0u);
        table[top] = static_cast<uint16_t>(reg);
    }
    return table;
}

constexpr auto kCrc8 = MakeCrc8Table();
constexpr auto kCrc16 = MakeCrc16Table();

}  // namespace

uint8_t FlashCrc8(const uint8_t* bytes, size_t n) {
    uint8_t reg = 0;
    // The byte is XORed into the register and the table performs its eight shifts; n of 0 returns
    // 0.
    for (size_t i = 0; i < n; ++i) reg = kCrc8[reg ^ bytes[i]];
    return reg;
}

uint16_t FlashCrc16(const uint8_t* bytes, size_t n) {
    uint16_t reg = 0;
    // The input byte meets the register's high byte for the lookup, while the low byte moves up
    // into the high half.
    for (size_t i = 0; i < n; ++i) reg = static_cast<uint16_t>(reg << 8) ^ kCrc16[(reg >> 8) ^ bytes[i]];
    return reg;
}

uint16_t FlashByteSum(const uint8_t* bytes, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

uint16_t FlashWordSum(const uint8_t* bytes, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum = static_cast<uint16_t>(sum + (bytes[i] | bytes[i + 1] << 8));
    // An odd last byte adds as a low byte: bytes 01 02 03 give 0x0201 + 0x03 = 0x0204.
    if (n % 2 == 1) sum = static_cast<uint16_t>(sum + bytes[n - 1]);
    return sum;
}

}  // namespace board
