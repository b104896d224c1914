/*
 * Drives one KSX 7310 chip through ISP for both window editions: link check, mass or page erase,
 * bank programming, CRC and byte-sum reads, bank and writer file loads, and the 1-to-4 writer's
 * images, parameters and page sends. A bank load fills the shared bank image and sets trueSize_
 * and promLength_. IspBuildPages7310 then turns that image into the page record table, which both
 * the CRC and the programming read, so a load must come before building, and building before a CRC
 * or a program pass. The edition picks log texts, pauses, the load rules (standard or Vek) and
 * whether verification is by CRC or by sum.
 */
#include "isp/protocol/Ksx7310Unit.h"

#include <algorithm>
#include <span>

#include "isp/image/Checksums.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {
namespace reg = mcu_isp;
constexpr int kBank0 = 0;
}  // namespace

// writer_ binds to the chip row's 7310 writer description, which the base constructor has already
// set in chip_, so the chosen chip's row must carry one.
Ksx7310Unit::Ksx7310Unit(const IspBoard& board, const Ksx7310Edition& edition, firmware::McuChip chip)
    : McuIspUnit(board, firmware::McuIspChipRowOf(chip)),
      edition_(edition),
      writer_(*chip_.writer7310) {}

bool Ksx7310Unit::IspCheckLink7310() { return CheckLink(Slaves.control); }

bool Ksx7310Unit::IspEraseMcu7310() {
    // Without page erase the whole chip is mass-erased. With it, an extend size that cannot be
    // read from its text ends the erase with false before anything is sent.
    if (!Choices().pageErase) return MassErase(edition_.massEraseEnd);
    const auto kilobytes = ExtendKilobytesFromText();
    if (!kilobytes) return false;
    // One pass under bank 0's erase select over bank 0 and the extend bank's KB.
    return ErasePass(Bank(kBank0).eraseSelect, Bank(kBank0).firstErasePage,
                     Bank(ExtendBank()).firstErasePage + *kilobytes - 1, edition_.pageEraseStart, edition_.pageEraseEnd);
}

bool Ksx7310Unit::IspProgramBank7310(int bank) {
    // By default every page is sent; bank & 1 keeps the index at 0 or 1.
    int pageCap = firmware::kPageCount;
    // A page-erased extend bank has only its chosen size erased.
    if (bank == ExtendBank() && Choices().pageErase && OnLink(chip_.extendPagesWithinErase)) {
        // Four pages per kilobyte, so an 8 KB extend bank sends 32 pages; an unreadable size sends
        // nothing and fails.
        if (const auto kilobytes = ExtendKilobytesFromText()) pageCap = 4 * *kilobytes;
        else return false;
    }
    return ProgramPages(bank & 1, pageCap, edition_.programPrefix[bank & 1], edition_.requestPagePause);
}

// Runs the bank's CRC command with the alternate flag; a negative value means the read failed,
// which every caller checks before using it.
int32_t Ksx7310Unit::ReadChipCrc(int bank) { return RunEngine(bank & 1, kIspUsbFlagAlternate, Bank(bank & 1).crcCommand); }

void Ksx7310Unit::SumPauses(int n) {
    for (int pause = 0; pause < n; ++pause) IspBusyWait(chip_.sumPause);
}

int32_t Ksx7310Unit::ReadChipSum(int bank) {
    // The chip latches its sums on entering ISP mode: settle, leave, enter.
    const Ksx7310SumSettle& settle = OnLink(edition_.sumSettle);
    SumPauses(settle.pauses);
    if (settle.sleepMs > 0) board_.clock.Sleep(settle.sleepMs);
    // A chip that would not leave ISP mode cannot latch new sums, so the read stops at -1 after
    // reporting the link error.
    if (!IspLeave7310()) {
        LinkError();
        return -1;
    }
    IspSleepSeconds(chip_.sumLeaveSeconds);
    // Selecting bank 0 is the new entry on which the chip latches its sums; the sum registers are
    // read only after it.
    if (!Write(Slaves.control, reg::kControl, reg::kSelectBank0, kIspUsbFlagAlternate)) {
        LinkError();
        return -1;
    }
    // The bank's high-byte sum register and the one after it give the two halves of the 16-bit
    // sum.
    const uint8_t high = Bank(bank == 0 ? kBank0 : ExtendBank()).sumRegister;
    return ReadWord(high, static_cast<uint8_t>(high + 1));
}

int32_t Ksx7310Unit::IspReadCrc7310(int bank) {
    const int32_t crc = ReadChipCrc(bank);
    if (crc < 0) return crc;
    Log("Read CRC Bank" + std::to_string(bank) + " 0x" + platform::HexText(static_cast<uint32_t>(crc), 2));
    NextLine();
    return crc;
}

int32_t Ksx7310Unit::IspReadChecksum7310(int bank) {
    const int32_t sum = ReadChipSum(bank);
    if (sum < 0) return sum;
    // The checksum line numbers banks from 1, while the CRC line above numbers them from 0.
    Log("Read Checksum Bank" + std::to_string(bank + 1) + " 0x" + platform::HexText(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

std::optional<uint16_t> Ksx7310Unit::ReadLatchedSum(int bank) {
    // Unlike ReadChipSum this does not leave and re-enter first, so it reads whatever the chip
    // latched at its last entry; it uses the normal flag.
    if (!Write(Slaves.control, reg::kControl, reg::kSelectBank0, kIspUsbFlag)) return std::nullopt;
    board_.pacer.BusyWait(OnLink(chip_.entryPause));
    const uint8_t highReg = Bank(bank == 0 ? kBank0 : ExtendBank()).sumRegister;
    // Both halves are asked for, whatever the first answered.
    const auto high = transfer_.ReadRegister(Slaves.control, highReg);
    const auto low = transfer_.ReadRegister(Slaves.control, static_cast<uint8_t>(highReg + 1));
    if (!high || !low) return std::nullopt;
    // High byte first: 0x12 and 0x34 give 0x1234.
    return static_cast<uint16_t>(*high << 8 | *low);
}

bool Ksx7310Unit::IspLeave7310() {
    // The leave register and value depend on the link the transfer takes.
    const firmware::ControlWrite& leave = OnLink(chip_.leave);
    return Write(Slaves.control, leave.reg, leave.value, kIspUsbFlagAlternate);
}

void Ksx7310Unit::IspClearMemo7310() { RunLog().Clear(); }

uint32_t Ksx7310Unit::IspLoadFile7310(WriterFile file) {
    // Only the two M1 writer files load here; any other file gives length 0.
    if (file != WriterFile::M1File1 && file != WriterFile::M1File2) return 0;
    BankImage().Clear();
    return LoadWriterFile(file) ? TrueSize() : 0;
}

uint32_t Ksx7310Unit::IspLoadFile7310(int bank) {
    if (bank != kBank0 && bank != ExtendBank()) return 0;
    BankImage().Clear();
    uint32_t length = 0;
    const uint32_t bankSize = Bank(bank).size;
    // The extend bank's raw read counts one byte past it, so a longer file
    // shows as longer than 32 KB.
    if (ReadBankFile(BankPath(bank), bankSize, bank == ExtendBank(), length) != FileRead::Loaded) {
        SetBankLoaded(bank, false);
        return 0;
    }
    SetBankLength(bank, length);
    if (bank == kBank0) {
        // A bank 0 file must hold 1 to bankSize bytes; trueSize_ and promLength_ then cover the
        // whole bank, so the sum and the CRC include the unfilled rest.
        if (length == 0 || length > bankSize) return 0;
        trueSize_ = promLength_ = bankSize;
        ShowPromLength(kBank0, promLength_);
        SetBankSum(kBank0, firmware::ByteSum16(BankImage(), promLength_));
        ShowBankSum(kBank0, BankSum(kBank0));
        return trueSize_;
    }
    if (length == 0) return 0;
    // An extend file longer than its bank shows its length but is refused.
    if (length > bankSize) {
        ShowFileLength(ExtendBank(), length);
        return 0;
    }
    trueSize_ = ExtendTrueSize(length, "Error,Bank 1 true size must be larger than file size.");
    promLength_ = trueSize_;
    ShowFileLength(ExtendBank(), length);
    ShowPromLength(ExtendBank(), promLength_);
    SetBankSum(ExtendBank(), firmware::ByteSum16(BankImage(), promLength_));
    ShowBankSum(ExtendBank(), BankSum(ExtendBank()));
    return trueSize_;
}

uint32_t Ksx7310Unit::IspLoadFileVek(int bank) {
    if (bank != kBank0 && bank != ExtendBank()) return 0;
    BankImage().Clear();
    SetBankLength(bank, 0);
    uint32_t length = 0;
    const uint32_t bankSize = Bank(bank).size;
    // An extend file longer than its bank is counted one byte past it and refused.
    const auto read = ReadBankFile(BankPath(bank), bankSize, bank == ExtendBank(), length, true);
    if (read != FileRead::Loaded) {
        if (read == FileRead::CannotOpen) ShowMessage(CannotOpenText());
        SetBankLoaded(bank, false);
        return 0;
    }
    SetBankLength(bank, length);
    if (length == 0) return 0;
    if (bank == ExtendBank() && length > bankSize) {
        ShowFileLength(ExtendBank(), length);
        return 0;
    }
    // In this edition the sizes are the file's length, while the shown sum always covers the full
    // bank.
    trueSize_ = promLength_ = length;
    ShowBankSum(bank, firmware::ByteSum16(BankImage(), bankSize));
    if (bank == kBank0) {
        SetBankSum(kBank0, firmware::ByteSum16(BankImage(), bankSize));
        // A page-erase load clears the chip's latched sums, except while ReadRunBanks holds the
        // clear.
        if (Choices().pageErase && !sumClearHeld_) ClearLatchedSums();
        return length;
    }
    uint32_t span = bankSize;
    // With a chosen extend size and IspChoice other than 1, the sum covers (index + 1) KB: index 7
    // sums 8192 bytes.
    if (board_.host.IspChoice() != 1 && Choices().extendSizeIndex >= 0)
        span = static_cast<uint32_t>(Choices().extendSizeIndex + 1) * 1024;
    SetBankSum(ExtendBank(), firmware::ByteSum16(BankImage(), span));
    return length;
}

bool Ksx7310Unit::AcceptLoad(int bank) {
    // Zeroing the length first leaves the box at 0 when the load fails; the bank counts as loaded
    // only after pages and CRC are built.
    SetBankLength(bank, 0);
    if (IspLoadFile7310(bank) == 0) return false;
    IspBuildPages7310(trueSize_);
    ShowFileLength(bank, BankLength(bank));
    IspCalcCrc7310(bank);
    SetBankLoaded(bank, true);
    return true;
}

bool Ksx7310Unit::AcceptLoadVek(int bank) {
    // The bank stays marked unloaded unless every step below succeeds.
    SetBankLoaded(bank, false);
    const uint32_t length = IspLoadFileVek(bank);
    if (length == 0) return false;
    IspBuildPages7310(length);
    ShowFileLength(bank, length);
    IspCalcCrcOrSumVek(bank);
    SetBankLoaded(bank, true);
    return true;
}

uint32_t Ksx7310Unit::LoadBank(int bank) { return edition_.standard ? IspLoadFile7310(bank) : IspLoadFileVek(bank); }

uint32_t Ksx7310Unit::LoadWriter(WriterFile file) { return IspLoadFile7310(file); }

void Ksx7310Unit::IspBuildPages7310(uint32_t length) {
    // Each record is the control slave, the page data port and one page of the image.
    firmware::BuildPages(BankImage(), length, chip_.slaves.control, reg::kPageDataPort, PageRecordTable());
}

uint8_t Ksx7310Unit::IspCalcCrc7310(int bank) {
    // The logged CRC covers promLength_ bytes, the returned one trueSize_ bytes.
    const uint8_t shown = firmware::CalcCrc8(PageRecordTable(), promLength_);
    Log("Calculate CRC Bank" + std::to_string(bank) + " 0x" + platform::HexText(shown, 2));
    NextLine();
    return firmware::CalcCrc8(PageRecordTable(), trueSize_);
}

// Verification is by byte sum only under page erase outside a writer download; otherwise it is by
// CRC-8.
bool Ksx7310Unit::ChecksBySumVek() const { return Choices().pageErase && !Choices().writerDownload; }

int32_t Ksx7310Unit::IspCalcCrcOrSumVek(int bank) {
    if (ChecksBySumVek()) {
        // Returns the bank's 16-bit sum from its load; only the log label depends on IspChoice.
        const uint16_t sum = BankSum(bank & 1);
        Log((board_.host.IspChoice() == 1 ? "Calculate CheckSum   0x" : "Calculate CRC   0x") +
            platform::HexText(sum, 4));
        NextLine();
        return sum;
    }
    const uint8_t crc = firmware::CalcCrc8(PageRecordTable(), trueSize_);
    Log("Calculate CRC   0x" + platform::HexText(crc, 2));
    NextLine();
    return crc;
}

int32_t Ksx7310Unit::IspReadCrcOrSumVek(int bank) {
    if (!ChecksBySumVek()) {
        const int32_t crc = ReadChipCrc(bank);
        if (crc < 0) return crc;
        Log("Read CRC         0x" + platform::HexText(static_cast<uint32_t>(crc), 2));
        NextLine();
        return crc;
    }
    const int32_t sum = ReadChipSum(bank);
    // The extra extend pauses run even when the sum read failed.
    if (bank == ExtendBank()) SumPauses(OnLink(edition_.extendSumPauses));
    if (sum < 0) return sum;
    Log((board_.host.IspChoice() == 1 ? "Read CheckSum         0x" : "Read CRC         0x") +
        platform::HexText(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

void Ksx7310Unit::UseEmptyExtendBank() {
    // An unloaded extend bank becomes one byte, with the image's first ten bytes set to 0xFF so
    // the pages built from it hold erased data.
    trueSize_ = 1;
    std::fill_n(BankImage().Data.begin(), 10, uint8_t{0xFF});
}

bool Ksx7310Unit::IspSendEntryKey() {
    // Without acknowledges there is no handshake: the writer erase sends the key.
    if (!EntersWriterByHandshake()) return false;
    const auto key = EntryKey();
    // Four bytes: control slave, key register, key high, key low. The key is retried up to
    // keyTries times until every byte is acknowledged.
    const uint8_t message[4] = {Slaves.control, writer_.keyRegister, key[0], key[1]};
    for (int attempt = 0; attempt < writer_.keyTries; ++attempt) {
        if (transfer_.link().DirectWriteAllAcked(message)) return true;
    }
    return false;
}

bool Ksx7310Unit::IspEraseWriter7310() {
    if (!EntersWriterByHandshake()) {
        const auto key = EntryKey();
        // The link cannot tell an acknowledged key from a refused one; only
        // a burst it could not send counts.
        for (int burst = 0; burst < writer_.keyTries; ++burst)
            if (!transfer_.WriteBytes(Slaves.control, writer_.keyRegister, key)) return false;
        IspBusyWait(writer_.keyBurstPause);
    }
    // The erase needs both writes, arm on the address slave and then zero to the data port; the
    // second write is skipped when the first fails.
    return transfer_.WriteRegister(Slaves.address, writer_.eraseArm, 0x00) &&
           transfer_.WriteRegister(Slaves.control, writer_.dataPort, 0x00);
}

bool Ksx7310Unit::IspFillWriterImage7310(WriterFill fill, uint32_t length) { return FillWriterImage(fill, length); }

firmware::WriterParams7310 Ksx7310Unit::WriterParams() const {
    firmware::WriterParams7310 params;
    params.bankSize = WriterBankSize;
    params.crc = WriterCrc;
    params.bank1PageErase = ExtendPageErase();
    params.bank1Kilobytes = ExtendKilobytes();
    params.bankSum = {BankSum(kBank0), BankSum(ExtendBank())};
    return params;
}

bool Ksx7310Unit::IspFillWriterParams7310() {
    // Parameters go into image A; the fill cannot fail, so this always returns true.
    firmware::PutWriterParams(WriterImageA, firmware::WriterParameterBlock7310(WriterParams()));
    return true;
}

bool Ksx7310Unit::IspFillWriterParamsVek() {
    firmware::PutWriterParams(WriterImageA, firmware::WriterParameterBlockVek(WriterParams()));
    return true;
}

bool Ksx7310Unit::IspProgramWriterBank7310(WriterBank bank, const firmware::WriterImage& image, uint32_t size) {
    // size / 256 + 1 pages, capped at kPageCount: a size of 65535 gives 256 pages.
    const int pages = static_cast<int>(std::min<uint32_t>(size / 256 + 1, firmware::kPageCount));
    const int slot = bank == WriterBank::A ? 0 : 1;
    const uint8_t pageRegister = writer_.pageRegister[slot];
    const std::string name = edition_.writerBankName[slot];
    const int pause = OnLink(writer_.pagePause);
    bool ok = true;
    // No poll between writer pages: what the link reports of each write is
    // all there is to go by, and a write it reports failed ends the bank.
    for (int page = 0; ok && page < pages; ++page) {
        // Each page is first selected by its number on the address slave, then its kPageSize bytes
        // go to the data port, with the link's pause after each step.
        ok = Write(Slaves.address, pageRegister, static_cast<uint8_t>(page));
        if (!ok) break;
        IspBusyWait(pause);
        const std::span<const uint8_t> data(image.Data.data() + page * firmware::kPageSize, firmware::kPageSize);
        // Progress is page * 100 / 255, so page 255 shows 100.
        Log(name + " Program " + std::to_string(page * 100 / 255));
        // The progress line shows while the page goes.
        if (edition_.writerRepaint) board_.host.RepaintDuringIspRun();
        ok = transfer_.WriteBytes(Slaves.control, writer_.dataPort, data);
        if (ok) IspBusyWait(pause);
    }
    NextLine();
    // The result line follows the progress line whether the bank completed or stopped.
    Log(name + (ok ? " : 1 to 4  OK." : " : 1 to 4  FAIL."));
    NextLine();
    return ok;
}

// A zero written to the finish register on the address slave ends the writer session.
bool Ksx7310Unit::IspFinishWriter7310() { return transfer_.WriteRegister(Slaves.address, writer_.finish, 0x00); }

std::array<uint8_t, 2> Ksx7310Unit::EntryKey() const {
    const uint16_t key = board_.host.WriterEntryKey();
    // The host key splits high byte first: 0xA55A gives {0xA5, 0x5A}.
    return {static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

}  // namespace vex
