#pragma once
// The KSX7310's operations, as the "KSX 7310 ISP" window's runs use them: the
// link check, erase, bank program, the chip's CRC-8 and byte sums, the bank
// loader with its page records and PC CRC, and the 1-to-4 writer. Bank 0 is
// 64 KB, bank 1 the extend bank of 1 to 32 KB.

#include <array>
#include <cstdint>
#include <optional>

#include "isp/protocol/Ksx7310Edition.h"
#include "isp/protocol/McuIspUnit.h"

namespace vex {

class Ksx7310Unit : public McuIspUnit {
public:
    // The edition sets the log texts and the pacing of the operations.
    // chip: the row of a chip on the KSX7310's protocol.
    explicit Ksx7310Unit(const IspBoard& board, const Ksx7310Edition& edition = kKsx7310Standard,
                         firmware::McuChip chip = firmware::McuChip::Ksx7310);

    const Ksx7310Edition& Edition() const { return edition_; }

    // Set by the writer run before IspFillWriterParams7310: the sizes of
    // banks 0 and 1 (not yet minus 1) and the PC CRC-8 of both.
    std::array<uint32_t, 2> WriterBankSize{};
    std::array<uint8_t, 2> WriterCrc{};

    // True when the chip answers as in ISP mode (printer port: 0x40 exactly;
    // USB: 0x60 exactly).
    bool IspCheckLink7310();
    // "Mass Erase" or "Page Erase" as the choices say; false (with its
    // message) when a poll gave up or the size text is not 1 to 32.
    bool IspEraseMcu7310();
    // Programs bank 0 or 1 from PageRecordTable; false after "MCU link
    // error" (its final line is still written).
    bool IspProgramBank7310(int bank);
    // The chip's CRC-8 of the bank, or its byte sum read after a leave and
    // a new entry; -1 (with "MCU link error") when the chip did not answer
    // or a write failed.
    int32_t IspReadCrc7310(int bank);
    int32_t IspReadChecksum7310(int bank);
    // The bank's sum as the chip latched it at its last entry, read after a
    // new entry without leaving; nothing when the entry write failed or a
    // read went unanswered.
    std::optional<uint16_t> ReadLatchedSum(int bank);
    // False when the link reports the leave failed.
    bool IspLeave7310();
    void IspClearMemo7310();

    // Loads bank 0 or 1 (the extend bank): the new TrueSize, or 0 when the
    // load failed; a bank file that cannot be opened is unloaded.
    uint32_t IspLoadFile7310(int bank);
    // Loads a writer file of the file chooser (M1File1, M1File2): its
    // length, or 0 when nothing was loaded.
    uint32_t IspLoadFile7310(WriterFile file);
    // The v6.0 edition's loader: the dialog's filter alone picks HEX or raw,
    // no true-size rules (TrueSize is the data length), an extend bank over
    // 32 KB is refused (its length still shown). Bank 0's kept sum covers
    // 64 KB, the extend bank's 32 KB when the "ISP Type" index is 1, else
    // the size combo's KB; a page-erase load of bank 0 also clears the
    // chip's latched sum registers 0xA0/0xA1 over the printer port, unless
    // the run only reads its files ahead of the link check (HoldSumClear).
    uint32_t IspLoadFileVek(int bank);
    void HoldSumClear(bool held) { sumClearHeld_ = held; }
    void IspBuildPages7310(uint32_t length);
    // CRC-8 of the page records over TrueSize bytes; the log line shows it
    // over PromLength.
    uint8_t IspCalcCrc7310(int bank);

    // A bank as a file button takes it: loaded from a length of 0, and when
    // the loader took the file its pages, "File Len", PC CRC and loaded
    // flag. True when it was taken. The v6.0 edition's with its own loader
    // and check.
    bool AcceptLoad(int bank);
    bool AcceptLoadVek(int bank);

    // The edition's loaders.
    uint32_t LoadBank(int bank) override;
    uint32_t LoadWriter(WriterFile file) override;

    // The v6.0 edition's check of a bank: with "Page Erase" (outside the
    // writer) the kept byte sum and the chip's byte sum, else the CRC-8 over
    // TrueSize and the chip's CRC; -1 when the chip did not answer.
    int32_t IspCalcCrcOrSumVek(int bank);
    int32_t IspReadCrcOrSumVek(int bank);
    // True when IspCalcCrcOrSumVek and IspReadCrcOrSumVek compare byte sums.
    bool ChecksBySumVek() const;
    // The extend bank without a file: a 1-byte bank of 0xFF.
    void UseEmptyExtendBank();

    // The 1-to-4 writer. Where the link reports acknowledges (the printer
    // port): the entry key written to C:0xAC until every byte is
    // acknowledged, at most 10 tries. Elsewhere (the bridge) false: the key
    // goes with the writer erase.
    bool IspSendEntryKey();
    // The writer run's entry: the key handshake of IspSendEntryKey, on a
    // link that reports acknowledges.
    bool EntersWriterByHandshake() const { return transfer_.ReportsAcknowledge(); }
    // Erases writer banks A and B (where the key is not handshaken, its
    // bursts first). False, with nothing more sent, at the first write the
    // link reports failed.
    bool IspEraseWriter7310();
    // Writer file 1 into image A, file 2 into image B (length bytes of
    // BankImage), target bank 0 or the extend bank across both. False for a
    // writer file over 16 KB ("Writer file length > 16K, please check it!",
    // images unchanged).
    bool IspFillWriterImage7310(WriterFill fill, uint32_t length);
    // The parameter block into image A at 0x3FAC, from WriterBankSize,
    // WriterCrc, the bank sums and the extend bank's erase (the fields are
    // left as they are).
    bool IspFillWriterParams7310();
    // The v6.0 edition's block: the two sizes and CRCs only (6 bytes).
    bool IspFillWriterParamsVek();
    // Programs writer bank 0 (image A) or 1 (image B): size / 256 + 1 pages,
    // at most 256, with progress lines and the window's messages processed
    // once per page. False, with "Bank n : 1 to 4  FAIL.", at the first
    // page-address or page write the link reports failed (no page after it).
    bool IspProgramWriterBank7310(WriterBank bank, const firmware::WriterImage& image, uint32_t size);
    // A:0x48 <- 0x00: the writer leaves writer mode.
    bool IspFinishWriter7310();

private:
    std::array<uint8_t, 2> EntryKey() const;
    // The chip's CRC-8 of a bank; its byte sum read after the edition's
    // settle, a leave and a new entry; -1 unanswered.
    int32_t ReadChipCrc(int bank);
    int32_t ReadChipSum(int bank);
    // n IspBusyWait of the chip's sum pause.
    void SumPauses(int n);
    firmware::WriterParams7310 WriterParams() const;

    const Ksx7310Edition& edition_;
    const firmware::Ksx7310WriterRow& writer_;
    bool sumClearHeld_ = false;
};

}  // namespace vex
