#pragma once
// The unit state of the "KSX 7310 ISP" window and its operations on the
// KSX7310: the link check, erase, bank program, the chip's CRC-8 and byte
// sums, the bank loader with its page records and PC CRC. Bank 0 is 64 KB,
// bank 1 the extend bank of 1 to 32 KB.

#include <array>
#include <cstdint>

#include "isp/McuIspUnit.h"

namespace vex {

class Ksx7310Unit : public McuIspUnit {
public:
    static constexpr int kLogLines = 14;

    Ksx7310Unit(VexContext& app, McuIspControls& controls);

    std::array<uint32_t, 2> BankLength{};
    std::array<uint16_t, 2> BankSum{};
    std::array<uint8_t, 2> BankLoaded{};
    uint8_t Bank1PageErase = 0;
    uint8_t Bank1Kilobytes = 0;
    std::array<uint32_t, 2> WriterLength{};

    // True when the chip answers as in ISP mode (printer port: 0x40 exactly;
    // USB: 0x60 exactly).
    bool IspCheckLink7310();
    // "Mass Erase" or "Page Erase" as the window's erase radio says; false
    // (with its message) when a poll gave up or the size text is not 1 to 32.
    bool IspEraseMcu7310();
    // Programs bank 0 or 1 from PageRecordTable; false after "MCU link
    // error" (its final line is still written).
    bool IspProgramBank7310(int bank);
    // The chip's CRC-8 of the bank, or its byte sum read after a leave and
    // a new entry; -1 when the chip did not answer.
    int32_t IspReadCrc7310(int bank);
    int32_t IspReadChecksum7310(int bank);
    void IspLeave7310();
    void IspClearMemo7310();

    // Loads index 0 (bank 0), 1 (bank 1) or 2, 3 (the writer files):
    // the new TrueSize, or 0 when the load failed.
    uint32_t IspLoadFile7310(int index);
    void IspBuildPages7310(uint32_t length);
    // CRC-8 of the page records over TrueSize bytes; the log line shows it
    // over PromLength.
    uint8_t IspCalcCrc7310(int bank);
};

}  // namespace vex
