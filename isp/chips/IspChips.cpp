#include "isp/chips/IspChips.h"

namespace firmware {

namespace {

using namespace vex::mcu_isp;

// slaves, page sub-address, data port, re-reads (busy, bit, chip erase), pause, settle
constexpr SerialFlashChipRow kSerialFlash{{0x94, 0x96}, 0x92, 0x70, 102, 202, 30000, 2, 100};

// size, extend, select, erase select, first erase page, erase pages, CRC command, sum command, sum register
constexpr McuBankRow kKsx7310Banks[] = {
    {65536, false, kSelectBank0, kSelectBank0, 0, 64, kCrc7310, 0x00, kBank0SumHigh},
    {32768, true, kSelectExtend, kSelectBank0, 64, 0, kCrc7310, 0x00, kBank1SumHigh},
};
constexpr McuBankRow kKsx7320Banks[] = {
    {65536, false, kSelectBank0, kSelectBank0, 0, 64, kCrc7320, kSum7320, 0x00},
    {65536, false, kSelectBank1, kSelectBank0, 64, 64, kCrc7320Bank1, kSum7320Bank1, 0x00},
    {32768, true, kSelectExtend, kSelectExtendErase, 0, 0, kCrc7320, kSum7320, 0x00},
};

constexpr IspSlavePair kKsx7310Pairs[] = {{0x94, 0x96}};
// "ISP Address": "0x90", "0x94".
constexpr IspSlavePair kKsx7320Pairs[] = {{0x90, 0x92}, {0x94, 0x96}};

// key register, tries, burst pause, erase arm, data port, page registers, bridge page pause, finish
constexpr Ksx7310WriterRow kKsx7310Writer{kWriterKey, 10, 3000, kWriterArm, kWriterData,
                                         {kWriterBank0Page, kWriterBank0Page + 1}, 3, kWriterFinish};
// M1, M2, image selects, parameter pauses
constexpr Ksx7320WriterRow kKsx7320Writer{{0x94, 0x96}, {0x90, 0x92}, {kSelectBank0, kSelectBank1}, 8, 6000};

// after entry, after erase, after a bank fill, between images
constexpr WriterRunWaits kWriterWaits{3000, 6000, 600, 300};

const McuIspChipRow kMcus[] = {
    {"KSX7310", {0x94, 0x96}, kKsx7310Pairs, kKsx7310Banks, 1, 14, false, false, false, false, 5002, 15000, 20, 500,
     100, 2, &kKsx7310Writer, nullptr, kWriterWaits},
    {"KSX7320", {0x94, 0x96}, kKsx7320Pairs, kKsx7320Banks, 2, 44, true, true, true, true, 5002, 15000, 20, 0, 0, 0,
     nullptr, &kKsx7320Writer, kWriterWaits},
};

}  // namespace

const SerialFlashChipRow& SerialFlashChip() { return kSerialFlash; }

const McuIspChipRow& McuIspChipRowOf(McuChip chip) { return kMcus[chip == McuChip::Ksx7310 ? 0 : 1]; }

}  // namespace firmware
