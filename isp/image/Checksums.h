#pragma once
// The PC-side checks of a bank, compared with what the chip computes or
// shown to the user.

#include <cstdint>

#include "isp/image/BankImage.h"

namespace firmware {

// CRC-8/SMBUS (poly 0x07, init 0, no reflection, no final XOR) of the first
// CoveredLength(L) page-data bytes of the records, header bytes excluded.
uint8_t CalcCrc8(const PageRecordTable& records, uint32_t length);
// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final XOR), same bytes.
uint16_t CalcCrc16(const PageRecordTable& records, uint32_t length);
// Sum of image bytes 0 to N - 1 modulo 65,536 (N is capped at the bank).
uint16_t ByteSum16(const BankImage& image, uint32_t n);
// Sum of the first N bytes as little-endian 16-bit words; an odd last byte
// is a low byte.
uint16_t WordSum16(const BankImage& image, uint32_t n);

}  // namespace firmware
