#pragma once
// The flash writer's program-wide values: the image buffers and their
// highest addresses, the check values of the last load, the ISP entry codes,
// the PLQ master's buffers and the KSX7310 engine's images. One object per
// program run (and per test). It holds several 64 KB images: create it on
// the heap.

#include <array>
#include <cstdint>
#include <vector>

#include "isp/image/BankImage.h"

namespace flashwriter {

inline constexpr int kSendBufEntries = 0x201;  // IspSendBuf, IspRecvBuf: index 0 to 0x200
inline constexpr int kSecurityEntries = 11;     // SecurityCode: index 0 to 10

struct FlashPen {
    FlashPen();

    // PLQ images. Entry n of a buffer is the byte at flash address n; each
    // highest address is -1 when nothing was loaded (an empty raw file).
    firmware::BankImage ImageBuf;
    int32_t ImageMax = 0;
    firmware::BankImage Bank0Buf;
    firmware::BankImage Bank1Buf;
    int32_t Bank0Max = 0;
    int32_t Bank1Max = 0;
    // CRC-16 and byte sum of the last PLQ load.
    uint16_t SwCrc = 0;
    uint16_t ImageSum = 0;

    // Bytes of security.cod: the ISP slave address, the number of codes,
    // the codes; the entry after the file's last byte is 0.
    std::array<int16_t, kSecurityEntries> SecurityCode{};

    // The bit-level master's buffers and the chip's CRC as last read.
    std::vector<uint8_t> IspSendBuf;
    std::vector<uint8_t> IspRecvBuf;
    std::array<uint8_t, 8> IspSendBits{};
    std::array<uint8_t, 8> IspRecvBits{};
    int32_t HwCrc = -1;
    // Whether the last CRC read was answered: an unanswered one never
    // matches the image.
    bool HwCrcAnswered = false;

    // PLQ ISP state: in ISP mode, and the chip (0 PLQ830M, 1 PLQ840M).
    bool IspActive = false;
    int ChipSelect = 0;

    // KSX7310 images: the load buffer, the two bank images, their highest
    // addresses, and the page table built from the load buffer.
    firmware::BankImage KsxImageBuf;
    int32_t KsxImageMax = 0;
    firmware::BankImage KsxBank1Buf;
    firmware::BankImage KsxBank2Buf;
    int32_t KsxBank1Max = 0;
    int32_t KsxBank2Max = 0;
    firmware::PageRecordTable KsxPageTable{};
    int KsxPage = 0;
    int32_t KsxLastAddress = 0;
    uint16_t KsxBankSum = 0;
    // KSX7310 ISP state: a select (0x90) the MCU took, and no leave of ISP
    // mode (0x90 = 0x00) taken since; also while unknown (KsxIspUnknown): a
    // select, or a leave, whose acknowledge could not be read may have been
    // taken.
    bool KsxIspActive = false;
    bool KsxIspUnknown = false;
};

}  // namespace flashwriter
