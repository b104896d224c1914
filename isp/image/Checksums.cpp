/*
 * Computes the PC-side checks of a bank: two CRCs over the covered page-data bytes of the page
 * records, and two 16-bit sums taken straight over the image bytes.
 */
#include "isp/image/Checksums.h"

#include <algorithm>

namespace firmware {

namespace {

// Calls take(byte) for the covered page-data bytes in page order.
template <typename Take>
void ForCoveredBytes(const PageRecordTable& records, uint32_t length, Take take) {
    // Only CoveredLength(L) bytes are fed, so a length of 0 or 65,536 checks the whole bank.
    const uint32_t n = CoveredLength(length);
    for (uint32_t k = 0; k < n; ++k) take(records.Records[k / kPageSize][2 + k % kPageSize]);
}

}  // namespace

uint8_t CalcCrc8(const PageRecordTable& records, uint32_t length) {
    uint8_t crc = 0;
    ForCoveredBytes(records, length, [&](uint8_t byte) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    });
    return crc;
}

uint16_t CalcCrc16(const PageRecordTable& records, uint32_t length) {
    uint16_t crc = 0;
    ForCoveredBytes(records, length, [&](uint8_t byte) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    });
    return crc;
}

uint16_t ByteSum16(const BankImage& image, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < std::min(n, kBankSize); ++i) sum += image.Data[i];
    // The 32-bit sum cannot overflow: at most 65,536 bytes of 255; the cast keeps the low 16 bits.
    return static_cast<uint16_t>(sum);
}

uint16_t WordSum16(const BankImage& image, uint32_t n) {
    uint32_t sum = 0;
    // Even offsets add as the low byte and odd ones shifted by 8 as the high byte, so bytes 0x34,
    // 0x12 add 0x1234.
    for (uint32_t i = 0; i < std::min(n, kBankSize); ++i) sum += i % 2 == 0 ? image.Data[i] : image.Data[i] << 8;
    return static_cast<uint16_t>(sum);
}

}  // namespace firmware
