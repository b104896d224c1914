#pragma once
// The check codes the simulated chips compute over their own flash. Written
// apart from the PC side's, so that a wrong CRC on the PC never verifies
// itself against the same code on the board.

#include <cstddef>
#include <cstdint>

namespace board {

// CRC-8, polynomial x^8 + x^2 + x + 1, register starting at 0, bytes most
// significant bit first, no final XOR.
uint8_t FlashCrc8(const uint8_t* bytes, size_t n);
// CRC-16, polynomial x^16 + x^12 + x^5 + 1 (0x1021), register starting at
// 0, most significant bit first, no final XOR.
uint16_t FlashCrc16(const uint8_t* bytes, size_t n);
// Sum of the bytes, modulo 65,536.
uint16_t FlashByteSum(const uint8_t* bytes, size_t n);
// Sum of the bytes paired as little-endian 16-bit words; an odd last byte is
// a low byte.
uint16_t FlashWordSum(const uint8_t* bytes, size_t n);

}  // namespace board
