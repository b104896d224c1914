#include "isp/chips/IspChips.h"

namespace firmware {

namespace {

// slaves, page sub-address, data port, re-reads (busy, bit, chip erase), pause, settle
constexpr SerialFlashChipRow kSerialFlash{{0x94, 0x96}, 0x92, 0x70, 102, 202, 30000, 2, 100};

// size, extend, select, erase select, first erase page, erase pages, CRC command, sum command, sum register
constexpr McuBankRow kKsx7310Banks[] = {
    {65536, false, 0x40, 0x40, 0, 64, 0x80, 0x00, 0xA0},
    {32768, true, 0x60, 0x40, 64, 0, 0x80, 0x00, 0x92},
};
constexpr McuBankRow kKsx7320Banks[] = {
    {65536, false, 0x40, 0x40, 0, 64, 0xA0, 0x80, 0x00},
    {65536, false, 0x44, 0x40, 64, 64, 0xB0, 0x90, 0x00},
    {32768, true, 0x60, 0x42, 0, 0, 0xA0, 0x80, 0x00},
};

constexpr IspSlavePair kKsx7310Pairs[] = {{0x94, 0x96}};
// "ISP Address": "0x90", "0x94".
constexpr IspSlavePair kKsx7320Pairs[] = {{0x90, 0x92}, {0x94, 0x96}};

// key register, tries, burst pause, erase arm, data port, page registers, bridge page pause, finish
constexpr Ksx7310WriterRow kKsx7310Writer{0xAC, 10, 3000, 0x68, 0x00, {0xA0, 0xA1}, 3, 0x48};
// M1, M2, image selects, parameter pauses
constexpr Ksx7320WriterRow kKsx7320Writer{{0x94, 0x96}, {0x90, 0x92}, {0x40, 0x44}, 8, 6000};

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
