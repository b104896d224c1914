#pragma once
// The KSX7320's operations, as the "KSX 7320 ISP" window's runs use them: the
// link checks (the run's chip and writer chip M2), erase, bank program, the
// chip's CRC-16 and word sums, the bank loader with its page records and PC
// CRC, and the two-chip 1-to-4 writer. Banks 0 and 1 are 64 KB, bank 2 the
// extend bank of 1 to 32 KB. The slave pair is the run's: 0x94/0x96 or
// 0x90/0x92.

#include <array>
#include <cstdint>

#include "isp/protocol/McuIspUnit.h"

namespace vex {

class Ksx7320Unit : public McuIspUnit {
public:
    // chip: the row of a chip on the KSX7320's protocol.
    explicit Ksx7320Unit(const IspBoard& board, firmware::McuChip chip = firmware::McuChip::Ksx7320);

    // Set by the writer run before IspWriteWriterParams7320: the sizes of
    // banks 0, 1 and 2 (not yet minus 1).
    std::array<uint32_t, 3> WriterBankSize{};

    // True when the chip answers as in ISP mode (printer port: bit 6 set;
    // USB: 0x60 exactly). M2: writer chip M2, at its own control slave on a
    // link the writer runs on, else through M1's, whatever the run's pair.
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
    // False when the link reports the leave failed.
    bool IspLeave7320();
    void IspClearMemo7320();

    // Loads bank 0, 1 or 2, or a writer file of the file chooser: the new
    // TrueSize, or 0 when nothing was loaded.
    uint32_t IspLoadFile7320(int bank);
    uint32_t IspLoadFile7320(WriterFile file);
    void IspBuildPages7320(uint32_t length);
    void IspBuildPages7320M2(uint32_t length);
    // CRC-16 of the page records over TrueSize bytes; the log line shows it
    // over PromLength.
    uint16_t IspCalcCrc7320();

    uint32_t LoadBank(int bank) override { return IspLoadFile7320(bank); }
    // A bank as a file button takes it: loaded when the loader took the file
    // (a file that could not be read counts as empty, not as its last
    // length), its pages (over the extend bank's file length for the writer)
    // and PC CRC. True when it was taken.
    bool AcceptBank(int bank);
    uint32_t LoadWriter(WriterFile file) override { return IspLoadFile7320(file); }

    // The two-chip 1-to-4 writer: chip M1 at 0x94/0x96, M2 at 0x90/0x92,
    // each in its normal ISP mode, on the links the writer row lets it run
    // on (the printer port). On another every writer operation sends nothing
    // and answers false; IspWriterLink7320, which the run calls before any
    // writer traffic, then tells "1 To 4 Writer of the KSX7320 needs the IIC
    // link.".
    bool IspWriterLink7320();
    // Mass erase of M1 or M2; false when the erase write failed or the erase
    // bit never cleared (no message), or where the writer does not run.
    bool IspEraseWriter7320M1();
    bool IspEraseWriter7320M2();
    // Writer file 1 into image A, file 2 into image B (length bytes of
    // BankImage), a 64 KB target bank or the extend bank across both. False
    // for a writer file over 16 KB (with its message, images unchanged).
    bool IspFillWriterImage7320(WriterFill fill, uint32_t length);
    // Image A or B of chip M1 or M2; ceil(size / 256) pages, at most 256.
    // False after "MCU link error" at the first write that failed or page
    // that stayed busy (the line then ends in "1 to 4  FAIL.").
    bool IspProgramWriterBank7320(WriterChip chip, WriterBank bank, const firmware::WriterImage& image,
                                  uint32_t size);
    // Puts the parameter block into a copy of M1's image A and programs that
    // copy's page 63 on M1. False when a write failed or M1 stayed busy (no
    // message; nothing is sent after a failed write), or where the writer
    // does not run.
    bool IspWriteWriterParams7320(const firmware::WriterImage& m1ImageA);
    // Both chips leave ISP mode, M1 first; false (M2 not addressed after a
    // failed M1) when a write failed.
    bool IspFinishWriter7320();
    static constexpr const char* kWriterNeedsIic = "1 To 4 Writer of the KSX7320 needs the IIC link.";

private:
    // The writer runs on the link the next transfer takes.
    bool WriterRuns() const { return OnLink(writer_.runs); }
    uint32_t LoadBankFile(int bank);
    // Mass erase of one writer chip: whether its erase bit cleared.
    bool EraseWriterChip(IspSlavePair chip);
    // The writer set-up after a load in "1 To 4 Writer" with "Page Erase".
    void ClearWriterRange();

    const firmware::Ksx7320WriterRow& writer_;
};

}  // namespace vex
