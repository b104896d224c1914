#pragma once
// The two 64 KB images a 1-to-4 writer MCU is programmed with, and the
// parameter blocks its firmware reads at 0x3FAC of image A. Standard library
// only.
//
// Layout of one writer chip's images (both start at 0xFF):
//   0x0000-0x3FFF  writer file 1 (image A) or writer file 2 (image B)
//   0x3FAC-        the parameter block, over the writer file (image A)
//   0x4000-0xBFFF  the 64 KB target bank: 0x0000-0x7FFF in A, 0x8000- in B
//   0xC000-0xFFFF  the extend bank: 0x0000-0x3FFF in A, 0x4000-0x7FFF in B

#include <array>
#include <cstdint>
#include <vector>

#include "isp/image/BankImage.h"

namespace firmware {

constexpr uint32_t kWriterImageSize = 65536;
// The writer firmware's own range; a longer writer file is refused.
constexpr uint32_t kWriterFileLimit = 0x4000;
constexpr uint32_t kWriterParamOffset = 0x3FAC;
constexpr int kWriterParamPage = 0x3F;

struct WriterImage {
    // Byte i goes to writer-bank offset i. Held on the heap: a unit carries two.
    std::vector<uint8_t> Data = std::vector<uint8_t>(kWriterImageSize, 0xFF);

    void Clear();
};

// The pieces a fill places.
enum class WriterPiece {
    File,        // writer file: BankImage 0 to length - 1 at 0 of one image
    TargetBank,  // 64 KB bank: 0x0000-0x7FFF to A at 0x4000, 0x8000- to B at 0x4000
    ExtendBank,  // extend bank: 0x0000-0x3FFF to A at 0xC000, 0x4000-0x7FFF to B at 0xC000
};

// Copies a writer file (length bytes of bank into image) or a bank's halves
// into a and b. False, with nothing changed, for a writer file longer than
// kWriterFileLimit.
bool FillWriterFile(WriterImage& image, const BankImage& bank, uint32_t length);
void FillWriterBank(WriterImage& a, WriterImage& b, const BankImage& bank, WriterPiece piece);

// A bank size as the parameter block stores it: size - 1, 0 for 0, high
// byte first (0x10000 gives 0xFF, 0xFF).
std::array<uint8_t, 2> WriterSizeBytes(uint32_t size);

struct WriterParams7310 {
    std::array<uint32_t, 2> bankSize{};
    std::array<uint8_t, 2> crc{};
    uint8_t bank1PageErase = 0;
    uint8_t bank1Kilobytes = 0;
    std::array<uint16_t, 2> bankSum{};
};
std::array<uint8_t, 12> WriterParameterBlock7310(const WriterParams7310& params);

// The v6.0 edition's shorter block: the two sizes and the two CRC-8s only.
std::array<uint8_t, 6> WriterParameterBlockVek(const WriterParams7310& params);

struct WriterParams7320 {
    std::array<uint32_t, 3> bankSize{};
    std::array<uint16_t, 3> bankSum{};
    std::array<uint8_t, 3> bankLoaded{};
    uint8_t bank2PageErase = 0;
    uint8_t bank2Kilobytes = 0;
};
// A bank not loaded gets size bytes 0x00, 0x00 and sum bytes 0xFF, 0xFF.
std::array<uint8_t, 14> WriterParameterBlock7320(const WriterParams7320& params);

// Writes a block at kWriterParamOffset of image A.
template <size_t N>
void PutWriterParams(WriterImage& imageA, const std::array<uint8_t, N>& block) {
    for (size_t i = 0; i < N; ++i) imageA.Data[kWriterParamOffset + i] = block[i];
}

}  // namespace firmware
