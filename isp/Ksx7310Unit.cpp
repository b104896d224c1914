/*
 * Carries out the KSX7310 unit's chip and file operations on top of McuIspUnit: link check, mass
 * or page erase, bank programming, reading the chip's CRC-8 or byte sum, bank and writer file
 * loading, and the 1-to-4 writer steps. The loaders fill BankImage, TrueSize, PromLength,
 * BankLength and BankSum, and show lengths and sums through controls_. IspBuildPages7310 turns
 * BankImage into PageRecordTable, which IspCalcCrc7310 and IspCalcCrcOrSumVek read. The edition
 * supplies the erase page ranges, program prefixes, pacing and bank names. On the printer port a
 * writer run sends the entry key first; on USB the key bursts go inside IspEraseWriter7310.
 */
#include "isp/Ksx7310Unit.h"

#include <algorithm>
#include <span>

#include "context/VexContext.h"
#include "device/McuIspRegisters.h"
#include "isp/McuIspControls.h"
#include "isp/WriterEntryKey.h"
#include "isp/image/Checksums.h"
#include "platform/IniFile.h"

namespace vex {

namespace {
using namespace mcu_isp;
// Counts both the printer-port key attempts and the USB key bursts.
constexpr int kEntryKeyTries = 10;
// The download type index the window uses for "1 To 4 Writer". ChecksBySumVek compares the
// controls' download index with it.
constexpr int kWriterDownloadType = 3;
constexpr uint32_t kBank0Size = 65536;
constexpr uint32_t kExtendSize = 32768;
// Bank 0 selects bank 0, and every other bank number selects the extend bank.
uint8_t BankSelect(int bank) { return bank == 0 ? kSelectBank0 : kSelectExtend; }
}  // namespace

Ksx7310Unit::Ksx7310Unit(VexContext& app, McuIspControls& controls, const Ksx7310Edition& edition)
    : McuIspUnit(app, controls), edition_(edition) {}

bool Ksx7310Unit::IspCheckLink7310() { return CheckLink(Slaves.control, false); }

bool Ksx7310Unit::IspEraseMcu7310() {
    // Any erase index other than 1 ("Page Erase") mass-erases up to the edition's end page.
    if (controls_.EraseTypeIndex() != 1) return MassErase(edition_.massEraseEnd);
    const auto kilobytes = ExtendKilobytesFromText();
    if (!kilobytes) return false;
    // Page erase spans pages 0 to 64 + KB − 1. For example, a 32 KB extend size gives pages 0..95
    // and 8 KB gives 0..71.
    return ErasePass(kSelectBank0, 0, 64 + *kilobytes - 1, edition_.pageEraseStart, edition_.pageEraseEnd);
}

bool Ksx7310Unit::IspProgramBank7310(int bank) {
    int portCap = firmware::kPageCount;
    // A page-erased extend bank has only its chosen size erased.
    if (bank == 1 && controls_.EraseTypeIndex() == 1 && !OverUsb()) {
        // Four port pages per KB, so an 8 KB extend size caps programming at 32 pages. A size text
        // that gives no value ends with false before anything is programmed. Over USB the cap
        // stays at kPageCount.
        if (const auto kilobytes = ExtendKilobytesFromText()) portCap = 4 * *kilobytes;
        else return false;
    }
    // bank & 1 picks the prefix, so any odd bank number uses bank 1's prefix.
    return ProgramPages(BankSelect(bank), portCap, edition_.programPrefix[bank & 1], edition_.pauseAfterUsbPage);
}

int32_t Ksx7310Unit::ReadChipCrc(int bank) {
    // A negative engine result passes straight up as the no-answer value.
    return RunEngine(BankSelect(bank), kIspUsbFlagAlternate, kCrc7310, false, false);
}

int32_t Ksx7310Unit::ReadChipSum(int bank, int usbPauses) {
    // The chip latches its sums on entering ISP mode: leave, settle, enter.
    if (!OverUsb()) IspBusyWait(500);
    else if (usbPauses == 0) app_.services.clock.Sleep(100);
    for (int pause = 0; OverUsb() && pause < usbPauses; ++pause) IspBusyWait(500);
    IspLeave7310();
    IspSleepSeconds(2);
    // Writing the bank-0 select after the leave and the 2-second sleep re-enters ISP so the sum
    // registers can be read.
    Write(Slaves.control, kControl, kSelectBank0, kIspUsbFlagAlternate);
    const uint8_t high = bank == 0 ? kBank0SumHigh : kBank1SumHigh;
    // The sum is the word from the high register and the one after it.
    return ReadWord(high, static_cast<uint8_t>(high + 1));
}

int32_t Ksx7310Unit::IspReadCrc7310(int bank) {
    const int32_t crc = ReadChipCrc(bank);
    if (crc < 0) return crc;
    Log("Read CRC Bank" + std::to_string(bank) + " 0x" + Hex(static_cast<uint32_t>(crc), 2));
    NextLine();
    return crc;
}

int32_t Ksx7310Unit::IspReadChecksum7310(int bank) {
    const int32_t sum = ReadChipSum(bank, 0);
    if (sum < 0) return sum;
    // Unlike the CRC line, this line numbers banks from 1, so bank 0 is logged as "Bank1".
    Log("Read Checksum Bank" + std::to_string(bank + 1) + " 0x" + Hex(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

void Ksx7310Unit::IspLeave7310() { Write(Slaves.control, kControl, kLeaveIsp, kIspUsbFlagAlternate); }

void Ksx7310Unit::IspClearMemo7310() { ClearLog(kLogLines); }

uint32_t Ksx7310Unit::IspLoadFile7310(int index) {
    // An out-of-range index returns 0 before BankImage is cleared.
    if (index < 0 || index > 3) return 0;
    BankImage().Clear();
    uint32_t length = 0;
    if (index >= 2) {
        // Index 2 reads writer path 0 and index 3 reads writer path 1. Only TrueSize changes here;
        // PromLength keeps its last value.
        if (ReadWriterFile(controls_.WriterPath(index - 2), length) != FileRead::Loaded) return 0;
        WriterLength[index - 2] = length;
        TrueSize = length;
        return TrueSize;
    }
    const int bank = index;
    // The extend bank's raw read counts one byte past it, so a longer file
    // shows as longer than 32 KB.
    if (ReadBankFile(controls_.BankPath(bank), bank == 0 ? 65536 : 32768, bank == 1, length) != FileRead::Loaded) {
        // A failed read marks the bank unloaded for either bank.
        BankLoaded[bank] = 0;
        return 0;
    }
    BankLength[bank] = length;
    if (bank == 0) {
        // Bank 0 is always taken as the full 64 KB, whatever the file length. A 0 or over-64 KB
        // length returns 0 with nothing shown.
        if (length == 0 || length > 65536) return 0;
        TrueSize = PromLength = 65536;
        controls_.ShowPromLength(0, "65536");
        BankSum[0] = firmware::ByteSum16(BankImage(), PromLength);
        controls_.ShowBankSum(0, Hex(BankSum[0], 4));
        return TrueSize;
    }
    if (length == 0) return 0;
    // A file one byte too long shows as 32769 here, and the load returns 0.
    if (length > 32768) {
        controls_.ShowFileLength(1, std::to_string(length));
        return 0;
    }
    // The programmed size comes from the file length and the window's true-size choices.
    // Bank1PageErase and Bank1Kilobytes are passed along with the message and the setting name.
    TrueSize = ExtendTrueSize(length, "Error,Bank 1 true size must be larger than file size.", "KSX7310TrueSize",
                              Bank1PageErase, Bank1Kilobytes);
    PromLength = TrueSize;
    controls_.ShowFileLength(1, std::to_string(length));
    controls_.ShowPromLength(1, std::to_string(PromLength));
    BankSum[1] = firmware::ByteSum16(BankImage(), PromLength);
    controls_.ShowBankSum(1, Hex(BankSum[1], 4));
    return TrueSize;
}

uint32_t Ksx7310Unit::IspLoadFileVek(int index) {
    // Writer indexes take the standard loader unchanged.
    if (index >= 2) return IspLoadFile7310(index);
    if (index < 0) return 0;
    const int bank = index;
    BankImage().Clear();
    // Cleared first so that a failed read leaves the bank's length at 0.
    BankLength[bank] = 0;
    uint32_t length = 0;
    // An extend file longer than its bank is counted one byte past it and refused.
    const auto read = ReadBankFile(controls_.BankPath(bank), bank == 0 ? kBank0Size : kExtendSize, bank == 1, length,
                                   true);
    if (read != FileRead::Loaded) {
        // Only an unopenable file gets a message; other failed reads are silent.
        if (read == FileRead::CannotOpen) controls_.ShowMessage("Can not open file");
        BankLoaded[bank] = 0;
        return 0;
    }
    BankLength[bank] = length;
    if (length == 0) return 0;
    if (bank == 1 && length > kExtendSize) {
        controls_.ShowFileLength(1, std::to_string(length));
        return 0;
    }
    TrueSize = PromLength = length;
    // The shown sum always spans the full 64 KB or 32 KB, while bank 1's kept sum below may span
    // less.
    controls_.ShowBankSum(bank, Hex(firmware::ByteSum16(BankImage(), bank == 0 ? kBank0Size : kExtendSize), 4));
    const bool pageErase = controls_.EraseTypeIndex() == 1;
    if (bank == 0) {
        BankSum[0] = firmware::ByteSum16(BankImage(), kBank0Size);
        if (pageErase) {
            // Clears the chip's latched bank-0 sum registers.
            for (const uint8_t reg : {kBank0SumHigh, kBank0SumLow}) {
                const uint8_t message[3] = {Slaves.control, reg, 0x00};
                transfer_.link().DirectWrite(message);
            }
        }
        return length;
    }
    // The span is 32 KB for "ISP Type" index 1 or a typed size (index −1); otherwise it is (index
    // + 1) KB, e.g. index 7 gives 8192.
    uint32_t span = kExtendSize;
    if (app_.IspChoice() != 1 && controls_.ExtendSizeIndex() >= 0)
        span = static_cast<uint32_t>(controls_.ExtendSizeIndex() + 1) * 1024;
    BankSum[1] = firmware::ByteSum16(BankImage(), span);
    return length;
}

void Ksx7310Unit::IspBuildPages7310(uint32_t length) {
    firmware::BuildPages(BankImage(), length, 0x94, kPageDataPort, PageRecordTable());
}

uint8_t Ksx7310Unit::IspCalcCrc7310(int bank) {
    // The logged CRC spans PromLength while the returned one spans TrueSize. After a bank load
    // through IspLoadFile7310 both are equal.
    const uint8_t shown = firmware::CalcCrc8(PageRecordTable(), PromLength);
    Log("Calculate CRC Bank" + std::to_string(bank) + " 0x" + Hex(shown, 2));
    NextLine();
    return firmware::CalcCrc8(PageRecordTable(), TrueSize);
}

bool Ksx7310Unit::ChecksBySumVek() {
    // Byte sums are compared only with "Page Erase" and outside the writer download.
    return controls_.EraseTypeIndex() == 1 && controls_.DownloadTypeIndex() != kWriterDownloadType;
}

int32_t Ksx7310Unit::IspCalcCrcOrSumVek(int bank) {
    if (ChecksBySumVek()) {
        const uint16_t sum = BankSum[bank & 1];
        // The value is the kept byte sum either way; only its label follows the "ISP Type" index.
        Log((app_.IspChoice() == 1 ? "Calculate CheckSum   0x" : "Calculate CRC   0x") + Hex(sum, 4));
        NextLine();
        return sum;
    }
    const uint8_t crc = firmware::CalcCrc8(PageRecordTable(), TrueSize);
    Log("Calculate CRC   0x" + Hex(crc, 2));
    NextLine();
    return crc;
}

int32_t Ksx7310Unit::IspReadCrcOrSumVek(int bank) {
    if (!ChecksBySumVek()) {
        const int32_t crc = ReadChipCrc(bank);
        if (crc < 0) return crc;
        Log("Read CRC         0x" + Hex(static_cast<uint32_t>(crc), 2));
        NextLine();
        return crc;
    }
    const int32_t sum = ReadChipSum(bank, 3);
    // Over USB, bank 1 gets an extra wait even when the read failed.
    if (bank == 1 && OverUsb()) IspBusyWait(500);
    if (sum < 0) return sum;
    Log((app_.IspChoice() == 1 ? "Read CheckSum         0x" : "Read CRC         0x") +
        Hex(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

bool Ksx7310Unit::IspSendEntryKey() {
    // The handshake is the printer port's; on USB the writer erase sends the key.
    if (OverUsb()) return false;
    const auto key = EntryKey();
    const uint8_t message[4] = {Slaves.control, kWriterKey, key[0], key[1]};
    for (int attempt = 0; attempt < kEntryKeyTries; ++attempt) {
        // Each attempt resends the whole key message; the first fully acknowledged one ends the
        // loop.
        if (transfer_.link().DirectWriteAllAcked(message)) return true;
    }
    return false;
}

bool Ksx7310Unit::IspEraseWriter7310() {
    if (OverUsb()) {
        const auto key = EntryKey();
        // Unchecked: the bridge cannot tell an acknowledged key from a refused one.
        for (int burst = 0; burst < kEntryKeyTries; ++burst) transfer_.WriteBytes(Slaves.control, kWriterKey, key);
        // After the bursts there is a 3000-unit wait before the erase writes.
        IspBusyWait(3000);
    }
    // Both writes always go out, and the result needs both taken.
    const bool armed = transfer_.WriteRegister(Slaves.address, kWriterArm, 0x00);
    const bool erased = transfer_.WriteRegister(Slaves.control, kWriterData, 0x00);
    return armed && erased;
}

bool Ksx7310Unit::IspFillWriterImage7310(int kind, uint32_t length) {
    switch (kind) {
        // Copying a target bank cannot fail, so kinds 0 and 1 always return true.
        case 0: FillWriterBank(firmware::WriterPiece::TargetBank); return true;
        case 1: FillWriterBank(firmware::WriterPiece::ExtendBank); return true;
        case 2: return FillWriterFile(false, length);
        case 3: return FillWriterFile(true, length);
        default: return false;
    }
}

firmware::WriterParams7310 Ksx7310Unit::WriterParams() const {
    firmware::WriterParams7310 params;
    params.bankSize = WriterBankSize;
    params.crc = WriterCrc;
    params.bank1PageErase = Bank1PageErase;
    params.bank1Kilobytes = Bank1Kilobytes;
    params.bankSum = BankSum;
    return params;
}

bool Ksx7310Unit::IspFillWriterParams7310() {
    firmware::PutWriterParams(WriterImageA, firmware::WriterParameterBlock7310(WriterParams()));
    return true;
}

bool Ksx7310Unit::IspFillWriterParamsVek() {
    firmware::PutWriterParams(WriterImageA, firmware::WriterParameterBlockVek(WriterParams()));
    return true;
}

bool Ksx7310Unit::IspProgramWriterBank7310(int bank, const firmware::WriterImage& image, uint32_t size) {
    // There are size / 256 + 1 pages, capped at kPageCount. For example, 16384 bytes give 65
    // pages, so an exact multiple gets one extra page.
    const int pages = static_cast<int>(std::min<uint32_t>(size / 256 + 1, firmware::kPageCount));
    const uint8_t pageRegister = static_cast<uint8_t>(kWriterBank0Page + (bank == 0 ? 0 : 1));
    const std::string name = edition_.writerBankName[bank & 1];
    const bool usb = OverUsb();
    bool ok = true;
    for (int page = 0; page < pages; ++page) {
        // Each page's number goes to the page register before its 256 data bytes.
        Write(Slaves.address, pageRegister, static_cast<uint8_t>(page));
        if (usb) IspBusyWait(3);
        const std::span<const uint8_t> data(image.Data.data() + page * firmware::kPageSize, firmware::kPageSize);
        // The progress percent is page × 100 / 255, so page 128 logs 50.
        Log(name + " Program " + std::to_string(page * 100 / 255));
        if (usb) {
            if (edition_.writerRepaint) app_.ProcessMessages();
            // ok is on the right of &&, so every page is still written after one fails.
            ok = transfer_.WriteBytes(Slaves.control, kWriterData, data) && ok;
            IspBusyWait(3);
        } else {
            // A page the writer did not take marks the bank failed; the
            // writer pages go on without a poll.
            ok = transfer_.WriteBytes(Slaves.control, kWriterData, data) && ok;
            if (edition_.writerRepaint) app_.ProcessMessages();
        }
    }
    NextLine();
    Log(name + (ok ? " : 1 to 4  OK." : " : 1 to 4  FAIL."));
    NextLine();
    return ok;
}

bool Ksx7310Unit::IspFinishWriter7310() { return transfer_.WriteRegister(Slaves.address, kWriterFinish, 0x00); }

std::array<uint8_t, 2> Ksx7310Unit::EntryKey() const {
    // The key is read from the default INI file and sent high byte first.
    const uint16_t key = ReadWriterEntryKey(platform::IniFile(app_.settings.DefaultIniFilePath()));
    return {static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

}  // namespace vex
