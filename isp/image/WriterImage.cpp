/*
 * Lays a writer file and a target or extend bank into a writer chip's two 64 KB images and builds
 * the parameter blocks its firmware reads. FillWriterFile and FillWriterBank place the pieces. A
 * block from one of the WriterParameterBlock functions is laid over image A's writer file at
 * 0x3FAC by PutWriterParams, so it must come after the writer-file fill or a long file overwrites
 * it.
 */
#include "isp/image/WriterImage.h"

#include <algorithm>

namespace firmware {

void WriterImage::Clear() { std::fill(Data.begin(), Data.end(), uint8_t{0xFF}); }

bool FillWriterFile(WriterImage& image, const BankImage& bank, uint32_t length) {
    // Past 16 KB the file would run into the target bank's bytes.
    if (length > kWriterFileLimit) return false;
    // Bytes past length keep whatever the image held, 0xFF after Clear.
    std::copy_n(bank.Data.begin(), length, image.Data.begin());
    return true;
}

void FillWriterBank(WriterImage& a, WriterImage& b, const BankImage& bank, WriterPiece piece) {
    const auto copy = [&bank](WriterImage& to, uint32_t from, uint32_t at, uint32_t count) {
        std::copy_n(bank.Data.begin() + from, count, to.Data.begin() + at);
    };
    // Any other piece, such as File, changes nothing here.
    if (piece == WriterPiece::TargetBank) {
        copy(a, 0x0000, 0x4000, 0x8000);
        copy(b, 0x8000, 0x4000, 0x8000);
    } else if (piece == WriterPiece::ExtendBank) {
        copy(a, 0x0000, 0xC000, 0x4000);
        copy(b, 0x4000, 0xC000, 0x4000);
    }
}

std::array<uint8_t, 2> WriterSizeBytes(uint32_t size) {
    // 65,536 stores 0xFFFF and 256 stores 0x00FF; 0 and 1 both store 0.
    const uint32_t stored = size == 0 ? 0 : size - 1;
    return {static_cast<uint8_t>(stored >> 8), static_cast<uint8_t>(stored)};
}

namespace {
void PutWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}
void PutSize(uint8_t* at, uint32_t size) {
    const auto bytes = WriterSizeBytes(size);
    at[0] = bytes[0];
    at[1] = bytes[1];
}
}  // namespace

std::array<uint8_t, 12> WriterParameterBlock7310(const WriterParams7310& params) {
    std::array<uint8_t, 12> block{};
    PutSize(&block[0], params.bankSize[0]);
    PutSize(&block[2], params.bankSize[1]);
    block[4] = params.crc[0];
    block[5] = params.crc[1];
    block[6] = params.bank1PageErase;
    block[7] = params.bank1Kilobytes;
    PutWord(&block[8], params.bankSum[0]);
    PutWord(&block[10], params.bankSum[1]);
    return block;
}

std::array<uint8_t, 6> WriterParameterBlockVek(const WriterParams7310& params) {
    const auto full = WriterParameterBlock7310(params);
    std::array<uint8_t, 6> block{};
    std::copy_n(full.begin(), block.size(), block.begin());
    return block;
}

std::array<uint8_t, 14> WriterParameterBlock7320(const WriterParams7320& params) {
    std::array<uint8_t, 14> block{};
    for (int bank = 0; bank < 3; ++bank) {
        const bool loaded = params.bankLoaded[bank] != 0;
        PutSize(&block[2 * bank], loaded ? params.bankSize[bank] : 0);
        // Sizes sit at offsets 0, 2 and 4, and sums at 6, 8 and 10, high byte first.
        PutWord(&block[6 + 2 * bank], loaded ? params.bankSum[bank] : uint16_t{0xFFFF});
    }
    // The erase value goes in the high nibble: 3 gives 0x30; for values over 15 the cast drops the
    // high bits.
    block[12] = static_cast<uint8_t>(params.bank2PageErase * 16);
    block[13] = params.bank2Kilobytes;
    return block;
}

}  // namespace firmware
