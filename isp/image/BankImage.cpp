/*
 * Fills a 64 KB bank image from a raw stream, works out how many page-data bytes and pages a
 * length covers, and lays the bank out as 258-byte page records ready for the wire.
 */
#include "isp/image/BankImage.h"

#include <algorithm>

namespace firmware {

void BankImage::Clear() {
    Data.fill(0xFF);
    Length = 0;
}

uint32_t CoveredLength(uint32_t length) {
    const uint32_t n = length % kBankSize;
    // A length of 0 or 65,536 leaves remainder 0 and counts as the whole bank; 70,000 gives 4,464.
    return n == 0 ? kBankSize : n;
}

int CoveredPages(uint32_t length) {
    const uint32_t n = CoveredLength(length);
    // 300 bytes make one full page plus one part page, so 2.
    return static_cast<int>(n / kPageSize + (n % kPageSize != 0 ? 1 : 0));
}

void BuildPages(const BankImage& image, uint32_t length, uint8_t addressByte, uint8_t dataPort,
                PageRecordTable& records) {
    for (auto& record : records.Records) {
        record.fill(0xFF);
        record[0] = addressByte;
        record[1] = dataPort;
    }
    // Bytes 0 to L inclusive; a length at or past the bank's end copies it all.
    const uint64_t last = std::min<uint64_t>(length, kBankSize - 1);
    for (uint64_t k = 0; k <= last; ++k) records.Records[k / kPageSize][2 + k % kPageSize] = image.Data[k];
}

uint32_t LoadRaw(std::istream& in, BankImage& image) {
    image.Clear();
    uint32_t stored = 0;
    char byte = 0;
    while (stored < kBankSize && in.get(byte)) image.Data[stored++] = static_cast<uint8_t>(byte);
    image.Length = stored;
    return stored;
}

}  // namespace firmware
