#pragma once
// One 64 KB flash bank as the ISP windows hold it, and the page records it
// travels in: 256 records of 258 bytes, each one I2C write of [address byte,
// data port, 256 data bytes]. Standard library only: the flash writer
// program links it too.

#include <array>
#include <cstdint>
#include <istream>

namespace firmware {

constexpr uint32_t kBankSize = 65536;
constexpr int kPageSize = 256;
constexpr int kPageCount = 256;
constexpr int kRecordSize = kPageSize + 2;

struct BankImage {
    // Byte i is the byte at offset i of the bank; every load starts from 0xFF.
    std::array<uint8_t, kBankSize> Data;
    // Data length of the last load (HEX: the length rule; raw: bytes stored).
    uint32_t Length = 0;

    BankImage() { Clear(); }
    void Clear();
};

// One page as it goes on the wire.
using IspPageWrite = std::array<uint8_t, kRecordSize>;

struct PageRecordTable {
    std::array<IspPageWrite, kPageCount> Records;
};

// The number of page-data bytes a length L covers: L modulo 65,536, with 0
// standing for the whole bank.
uint32_t CoveredLength(uint32_t length);

// The pages a covered length spans: n / 256, plus one for a part page.
int CoveredPages(uint32_t length);

// Fills every record with the header bytes and 0xFF, then copies image bytes
// 0 to L (L + 1 bytes: the byte after the data travels too), stopping after
// byte 65,535.
void BuildPages(const BankImage& image, uint32_t length, uint8_t addressByte, uint8_t dataPort,
                PageRecordTable& records);

// Raw binary: byte i of the stream to offset i until the end of the stream
// or 65,536 bytes; the rest of a longer stream is ignored. Returns the
// number of bytes stored, which also becomes image.Length.
uint32_t LoadRaw(std::istream& in, BankImage& image);

}  // namespace firmware
