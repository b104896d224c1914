#pragma once
// The unit state of the "KSX 7310 ISP" window and its operations on the
// KSX7310: the link check, erase, bank program, the chip's CRC-8 and byte
// sums, the bank loader with its page records and PC CRC. Bank 0 is 64 KB,
// bank 1 the extend bank of 1 to 32 KB.

#include <array>
#include <cstdint>

#include "isp/Ksx7310Edition.h"
#include "isp/McuIspUnit.h"

namespace vex {

class Ksx7310Unit : public McuIspUnit {
public:
    static constexpr int kLogLines = 14;

    // The edition sets the log texts and the pacing of the operations.
    Ksx7310Unit(VexContext& app, McuIspControls& controls, const Ksx7310Edition& edition = kKsx7310Standard);

    std::array<uint32_t, 2> BankLength{};
    std::array<uint16_t, 2> BankSum{};
    std::array<uint8_t, 2> BankLoaded{};
    uint8_t Bank1PageErase = 0;
    uint8_t Bank1Kilobytes = 0;
    std::array<uint32_t, 2> WriterLength{};
    // Set by the writer run before IspFillWriterParams7310: the sizes of
    // banks 0 and 1 (not yet minus 1) and the PC CRC-8 of both.
    std::array<uint32_t, 2> WriterBankSize{};
    std::array<uint8_t, 2> WriterCrc{};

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
    // The v6.0 edition's loader: the dialog's filter alone picks HEX or raw,
    // no true-size rules (TrueSize is the data length), an extend bank over
    // 32 KB is refused (its length still shown). Bank 0's kept sum covers
    // 64 KB, the extend bank's 32 KB when the "ISP Type" index is 1, else
    // the size combo's KB; a page-erase load of bank 0 also clears the
    // chip's latched sum registers 0xA0/0xA1 over the printer port.
    uint32_t IspLoadFileVek(int index);
    void IspBuildPages7310(uint32_t length);
    // CRC-8 of the page records over TrueSize bytes; the log line shows it
    // over PromLength.
    uint8_t IspCalcCrc7310(int bank);

    // The v6.0 edition's check of a bank: with "Page Erase" (outside the
    // writer) the kept byte sum and the chip's byte sum, else the CRC-8 over
    // TrueSize and the chip's CRC; -1 when the chip did not answer.
    int32_t IspCalcCrcOrSumVek(int bank);
    int32_t IspReadCrcOrSumVek(int bank);
    // True when IspCalcCrcOrSumVek and IspReadCrcOrSumVek compare byte sums.
    bool ChecksBySumVek();

    // The 1-to-4 writer. Printer port: the entry key written to C:0xAC
    // until every byte is acknowledged, at most 10 tries; USB: false, the
    // key goes with the writer erase.
    bool IspSendEntryKey();
    // Erases writer banks A and B (USB: the key bursts first). False when a
    // write was not taken.
    bool IspEraseWriter7310();
    // kind 2 writer file 1 into image A, 3 writer file 2 into image B (length
    // bytes of BankImage), 0 target bank 0, 1 target bank 1 (the extend bank).
    // False for a writer file over 16 KB ("Writer file length > 16K, please
    // check it!", images unchanged) or an unknown kind.
    bool IspFillWriterImage7310(int kind, uint32_t length);
    // The parameter block into image A at 0x3FAC, from WriterBankSize,
    // WriterCrc, BankSum, Bank1PageErase and Bank1Kilobytes (the fields are
    // left as they are).
    bool IspFillWriterParams7310();
    // The v6.0 edition's block: the two sizes and CRCs only (6 bytes).
    bool IspFillWriterParamsVek();
    // Programs writer bank 0 (image A) or 1 (image B): size / 256 + 1 pages,
    // at most 256, with progress lines and the window's messages processed
    // once per page. False, with "Bank n : 1 to 4  FAIL.", when a page write
    // was not taken.
    bool IspProgramWriterBank7310(int bank, const firmware::WriterImage& image, uint32_t size);
    // A:0x48 <- 0x00: the writer leaves writer mode.
    bool IspFinishWriter7310();

private:
    std::array<uint8_t, 2> EntryKey() const;
    // The chip's CRC-8 of a bank; its byte sum read after a leave and a new
    // entry (on the bridge after usbPauses x 500 pacer units); -1 unanswered.
    int32_t ReadChipCrc(int bank);
    int32_t ReadChipSum(int bank, int usbPauses);
    firmware::WriterParams7310 WriterParams() const;
    // The sum line's name: "CheckSum" when the "ISP Type" index is 1.
    const char* SumName();

    const Ksx7310Edition& edition_;
};

}  // namespace vex
