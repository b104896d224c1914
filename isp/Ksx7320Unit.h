#pragma once
// The unit state of the "KSX 7320 ISP" window and its operations on the
// KSX7320: the link checks (the run's chip and writer chip M2), erase, bank
// program, the chip's CRC-16 and word sums, the bank loader with its page
// records and PC CRC. Banks 0 and 1 are 64 KB, bank 2 the extend bank of 1
// to 32 KB. The slave pair is the run's: 0x94/0x96 or 0x90/0x92.

#include <array>
#include <cstdint>

#include "isp/McuIspUnit.h"

namespace vex {

class Ksx7320Unit : public McuIspUnit {
public:
    static constexpr int kLogLines = 44;

    Ksx7320Unit(VexContext& app, McuIspControls& controls);

    std::array<uint32_t, 3> BankLength{};
    std::array<uint16_t, 3> BankSum{};
    std::array<uint8_t, 3> BankLoaded{};
    uint8_t Bank2PageErase = 0;
    uint8_t Bank2Kilobytes = 0;
    // Writer files 0 and 1 of chip M1, 2 and 3 of chip M2.
    std::array<uint32_t, 4> WriterLength{};
    // Set by the writer run before IspWriteWriterParams7320: the sizes of
    // banks 0, 1 and 2 (not yet minus 1).
    std::array<uint32_t, 3> WriterBankSize{};

    // True when the chip answers as in ISP mode (printer port: bit 6 set;
    // USB: 0x60 exactly). M2: writer chip M2, on the port at 0x90, on USB
    // through 0x94, whatever the run's pair.
    bool IspCheckLink7320();
    bool IspCheckLink7320M2();
    // "Mass Erase", or the three page-erase passes of banks 0, 1 and 2;
    // false (with its message) when a poll gave up or no size is chosen.
    bool IspEraseMcu7320();
    // Programs bank 0, 1 or 2 from PageRecordTable; false after "MCU link
    // error" (its final line is still written).
    bool IspProgramBank7320(int bank);
    // The chip's CRC-16 or word sum of the bank; -1 when it did not answer.
    int32_t IspReadCrc7320(int bank);
    int32_t IspReadChecksum7320(int bank);
    void IspLeave7320();
    void IspClearMemo7320();

    // Loads index 0-2 (banks), 3 and 4 (chip M1's writer files), 6 and 7
    // (chip M2's): the new TrueSize, or 0 when nothing was loaded.
    uint32_t IspLoadFile7320(int index);
    void IspBuildPages7320(uint32_t length);
    void IspBuildPages7320M2(uint32_t length);
    // CRC-16 of the page records over TrueSize bytes; the log line shows it
    // over PromLength.
    uint16_t IspCalcCrc7320();

    // The two-chip 1-to-4 writer: chip M1 at 0x94/0x96, M2 at 0x90/0x92,
    // each in its normal ISP mode, over the printer port only. On USB every
    // writer operation sends nothing and answers false; IspWriterLink7320,
    // which the run calls before any writer traffic, then shows "1 To 4
    // Writer of the KSX7320 needs the IIC link.".
    bool IspWriterLink7320();
    // Mass erase of M1 or M2; false when the erase bit never cleared (no
    // message) or on USB.
    bool IspEraseWriter7320M1();
    bool IspEraseWriter7320M2();
    // kind 3, 6 writer file 1 (of M1, of M2) into image A; 4, 7 writer file 2
    // into image B (length bytes of BankImage); 0, 1 a 64 KB target bank; 2
    // the extend bank. False for a writer file over 16 KB (with its message,
    // images unchanged) or an unknown kind.
    bool IspFillWriterImage7320(int kind, uint32_t length);
    // kind 0 M1 image A, 1 M1 image B, 2 M2 image A, 3 M2 image B; ceil(size
    // / 256) pages, at most 256. False after "MCU link error" (the line then
    // ends in "1 to 4  FAIL.").
    bool IspProgramWriterBank7320(int kind, const firmware::WriterImage& image, uint32_t size);
    // Puts the parameter block into a copy of M1's image A and programs that
    // copy's page 63 on M1. False when M1 stayed busy (no message) or on USB.
    bool IspWriteWriterParams7320(const firmware::WriterImage& m1ImageA);
    // Both chips leave ISP mode.
    bool IspFinishWriter7320();
    static constexpr const char* kWriterNeedsIic = "1 To 4 Writer of the KSX7320 needs the IIC link.";

private:
    uint32_t LoadBank(int bank);
    // Mass erase of one writer chip: whether its erase bit cleared.
    bool EraseWriterChip(IspSlavePair chip);
    // The writer set-up after a load in "1 To 4 Writer" with "Page Erase".
    void ClearWriterRange();
};

}  // namespace vex
