/*
 * Implements the KSX7320's bus steps on top of McuIspUnit: link checks, mass or page erase, page
 * programming, and the chip's CRC and sum reads. Its loaders set BankImage, TrueSize, PromLength
 * and the kept word sum. IspBuildPages7320 and IspCalcCrc7320 then read those values, so a load
 * has to come first. The writer steps erase and program chips M1 and M2 through the writer row's
 * slave pairs. Then they write the parameter page built from M1's image A and send the finish
 * command to M1 and then M2.
 */
#include "isp/protocol/Ksx7320Unit.h"

#include <algorithm>
#include <span>

#include "isp/image/Checksums.h"
#include "link/BoardLink.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {
namespace reg = mcu_isp;
}  // namespace

Ksx7320Unit::Ksx7320Unit(const IspBoard& board, firmware::McuChip chip)
    : McuIspUnit(board, firmware::McuIspChipRowOf(chip)), writer_(*chip_.writer7320) {}

bool Ksx7320Unit::IspCheckLink7320() { return CheckLink(Slaves.control); }

// When the writer does not run, the M2 check falls back to M1's control address.
bool Ksx7320Unit::IspCheckLink7320M2() { return CheckLink(WriterRuns() ? writer_.m2.control : writer_.m1.control); }

bool Ksx7320Unit::IspEraseMcu7320() {
    if (!Choices().pageErase) return MassErase();
    // A size choice that gives no kilobytes ends the erase before anything is sent.
    const auto kilobytes = ExtendKilobytesFromIndex();
    if (!kilobytes) return false;
    for (int bank = 0; bank < BankCount(); ++bank) {
        const firmware::McuBankRow& row = Bank(bank);
        const std::string name = "Page Erase Bank" + std::to_string(bank);
        // The extend bank erases as many pages as the chosen kilobytes, e.g. 4 from first page p
        // covers p to p+3; the other banks use their row's fixed count.
        const int pages = row.extend ? *kilobytes : row.erasePages;
        if (!ErasePass(row.eraseSelect, row.firstErasePage, row.firstErasePage + pages - 1, name + "...",
                       name + " OK."))
            return false;
    }
    return true;
}

bool Ksx7320Unit::IspProgramBank7320(int bank) {
    return ProgramPages(bank, firmware::kPageCount, "Program Bank" + std::to_string(bank) + " ",
                        chip_.requestPagePause);
}

int32_t Ksx7320Unit::IspReadCrc7320(int bank) {
    // The CRC and sum reads use different USB flags and the bank row's own command; a negative
    // result (no answer) returns without a log line.
    const int32_t crc = RunEngine(bank, kIspUsbFlagAlternate, Bank(bank).crcCommand);
    if (crc < 0) return crc;
    Log("Read CRC         0x" + platform::HexText(static_cast<uint32_t>(crc), 4));
    NextLine();
    return crc;
}

int32_t Ksx7320Unit::IspReadChecksum7320(int bank) {
    const int32_t sum = RunEngine(bank, kIspUsbFlag, Bank(bank).sumCommand);
    if (sum < 0) return sum;
    Log("Read CkSum         0x" + platform::HexText(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

bool Ksx7320Unit::IspLeave7320() {
    const firmware::ControlWrite& leave = OnLink(chip_.leave);
    return Write(Slaves.control, leave.reg, leave.value);
}

void Ksx7320Unit::IspClearMemo7320() { RunLog().Clear(); }

uint32_t Ksx7320Unit::IspLoadFile7320(int bank) {
    // A bank out of range loads nothing and leaves the image as it was.
    if (bank < 0 || bank >= BankCount()) return 0;
    BankImage().Clear();
    const uint32_t result = LoadBankFile(bank);
    // Only a load that succeeded may clear the latched sums.
    if (result != 0) ClearWriterRange();
    return result;
}

uint32_t Ksx7320Unit::IspLoadFile7320(WriterFile file) {
    BankImage().Clear();
    if (!LoadWriterFile(file)) return 0;
    const uint32_t result = TrueSize();
    if (result != 0) ClearWriterRange();
    return result;
}

bool Ksx7320Unit::AcceptBank(int bank) {
    // The bank counts as unloaded with length 0 until the reload succeeds, so a failed reload
    // leaves it that way.
    SetBankLoaded(bank, false);
    SetBankLength(bank, 0);
    if (IspLoadFile7320(bank) == 0) return false;
    SetBankLoaded(bank, true);
    // Under a writer download, the extend bank's pages and CRC cover only its file length, not the
    // true size the loader chose.
    if (bank == ExtendBank() && Choices().writerDownload) trueSize_ = BankLength(ExtendBank());
    IspBuildPages7320(trueSize_);
    IspCalcCrc7320();
    return true;
}

uint32_t Ksx7320Unit::LoadBankFile(int bank) {
    uint32_t length = 0;
    // A raw read counts one byte past 64 KB, so a longer file is refused.
    if (ReadBankFile(BankPath(bank), firmware::kBankSize, true, length) != FileRead::Loaded) return 0;
    // The length is stored before the checks, so a refused file still has its length recorded.
    SetBankLength(bank, length);
    // An empty file, or one longer than the bank row's size, gives 0.
    if (length == 0 || length > Bank(bank).size) return 0;
    if (bank == ExtendBank()) {
        // The extend bank's true size is checked against the file length, with this error text;
        // other banks always use their full size.
        trueSize_ = ExtendTrueSize(length, "Error,Bank 2 true size must be larger than file size.");
    } else {
        trueSize_ = Bank(bank).size;
    }
    // After this loader PromLength equals TrueSize, so the kept sum and the shown sum come out the
    // same.
    promLength_ = trueSize_;
    ShowFileLength(bank, length);
    ShowPromLength(bank, promLength_);
    SetBankSum(bank, firmware::WordSum16(BankImage(), trueSize_));
    ShowBankSum(bank, firmware::WordSum16(BankImage(), promLength_));
    return trueSize_;
}

void Ksx7320Unit::ClearWriterRange() {
    // The latched sums are cleared only for a writer download with page erase.
    if (!Choices().writerDownload || !Choices().pageErase) return;
    ClearLatchedSums();
}

void Ksx7320Unit::IspBuildPages7320(uint32_t length) {
    firmware::BuildPages(BankImage(), length, Slaves.control, reg::kPageDataPort, PageRecordTable());
}

void Ksx7320Unit::IspBuildPages7320M2(uint32_t length) {
    firmware::BuildPages(BankImage(), length, writer_.m2.control, reg::kPageDataPort, PageRecordTable());
}

uint16_t Ksx7320Unit::IspCalcCrc7320() {
    // Logged over PromLength but returned over TrueSize; the bank run compares the returned value
    // with the chip's CRC.
    const uint16_t shown = firmware::CalcCrc16(PageRecordTable(), promLength_);
    Log("Calculate CRC   0x" + platform::HexText(shown, 4));
    NextLine();
    return firmware::CalcCrc16(PageRecordTable(), trueSize_);
}

bool Ksx7320Unit::IspWriterLink7320() {
    if (!WriterRuns()) {
        ShowMessage(kWriterNeedsIic);
        return false;
    }
    return true;
}

bool Ksx7320Unit::EraseWriterChip(IspSlavePair chip) {
    if (!WriterRuns()) return false;
    // The busy poll runs only when the erase command was written, and it gives up after the row's
    // reread bound.
    return Write(chip.control, reg::kControl, reg::kMassErase) &&
           PollClearOn(chip.control, reg::kControl, reg::kMassEraseBusy, chip_.pollRereads);
}

bool Ksx7320Unit::IspEraseWriter7320M1() { return EraseWriterChip(writer_.m1); }

bool Ksx7320Unit::IspEraseWriter7320M2() { return EraseWriterChip(writer_.m2); }

bool Ksx7320Unit::IspFillWriterImage7320(WriterFill fill, uint32_t length) { return FillWriterImage(fill, length); }

bool Ksx7320Unit::IspProgramWriterBank7320(WriterChip which, WriterBank bank, const firmware::WriterImage& image,
                                           uint32_t size) {
    if (!WriterRuns()) return false;
    const IspSlavePair chip = which == WriterChip::M1 ? writer_.m1 : writer_.m2;
    const int slot = bank == WriterBank::A ? 0 : 1;
    const std::string name = std::string(which == WriterChip::M1 ? "M1" : "M2") + (slot == 0 ? "Bank 1" : "Bank 2");
    const int pages = static_cast<int>(std::min<uint32_t>(size / 256 + (size % 256 != 0 ? 1 : 0), firmware::kPageCount));
    bool ok = Write(chip.control, reg::kControl, writer_.imageSelect[slot]);
    // Each page sends its address (page, 0), its data, then a busy poll; the first failure stops
    // the loop.
    for (int page = 0; ok && page < pages; ++page) {
        ok = Write(chip.address, reg::kPageAddress, {static_cast<uint8_t>(page), 0x00}) &&
             transfer_.WriteBytes(chip.control, reg::kPageDataPort,
                                  std::span<const uint8_t>(image.Data.data() + page * firmware::kPageSize,
                                                           firmware::kPageSize));
        if (!ok) break;
        // Progress is page * 100 / 255, so page 255 shows 100.
        Log(name + " Program " + std::to_string(page * 100 / 255));
        ok = PollClearOn(chip.control, reg::kControl, reg::kPageProgramBusy, chip_.pageBusyRereads);
    }
    if (!ok) LinkError();
    Log(name + (ok ? " : 1 to 4  OK." : " : 1 to 4  FAIL."));
    NextLine();
    return ok;
}

bool Ksx7320Unit::IspWriteWriterParams7320(const firmware::WriterImage& m1ImageA) {
    if (!WriterRuns()) return false;
    firmware::WriterParams7320 params;
    params.bankSize = WriterBankSize;
    for (int bank = 0; bank < BankCount(); ++bank) {
        params.bankSum[static_cast<size_t>(bank)] = BankSum(bank);
        params.bankLoaded[static_cast<size_t>(bank)] = BankLoaded(bank) ? 1 : 0;
    }
    params.bank2PageErase = ExtendPageErase();
    params.bank2Kilobytes = ExtendKilobytes();
    // Page 63 of M1's own image A with the block: bytes 0 to 249, then 0xFF.
    std::array<uint8_t, firmware::kPageSize> page;
    page.fill(0xFF);
    const uint32_t base = firmware::kWriterParamPage * firmware::kPageSize;
    std::copy_n(m1ImageA.Data.begin() + base, 250, page.begin());
    const auto block = firmware::WriterParameterBlock7320(params);
    std::copy(block.begin(), block.end(), page.begin() + (firmware::kWriterParamOffset - base));

    if (!Write(writer_.m1.control, reg::kControl, writer_.imageSelect[0]) ||
        !Write(writer_.m1.address, reg::kPageAddress, {static_cast<uint8_t>(firmware::kWriterParamPage), 0x00}) ||
        !transfer_.WriteBytes(writer_.m1.control, reg::kPageDataPort, page))
        return false;
    // The bound ends the wait silently; the pauses follow in any case.
    const bool done = PollClearOn(writer_.m1.control, reg::kControl, reg::kPageProgramBusy, chip_.pageBusyRereads);
    // The pauses run even when the poll gave up; the result reports only the poll.
    for (int pause = 0; pause < writer_.paramPauses; ++pause) IspBusyWait(writer_.paramPause);
    return done;
}

bool Ksx7320Unit::IspFinishWriter7320() {
    if (!WriterRuns()) return false;
    // M2 gets the finish command only after M1's write succeeded.
    return transfer_.WriteRegister(writer_.m1.control, reg::kFinish, reg::kFinishCommand) &&
           transfer_.WriteRegister(writer_.m2.control, reg::kFinish, reg::kFinishCommand);
}

}  // namespace vex
