#include "isp/Ksx7310Unit.h"

#include "context/VexContext.h"
#include "isp/McuIspControls.h"
#include "isp/image/Checksums.h"

namespace vex {

namespace {
uint8_t BankSelect(int bank) { return bank == 0 ? 0x40 : 0x60; }
}  // namespace

Ksx7310Unit::Ksx7310Unit(VexContext& app, McuIspControls& controls) : McuIspUnit(app, controls) {}

bool Ksx7310Unit::IspCheckLink7310() { return CheckLink(Slaves.control, false); }

bool Ksx7310Unit::IspEraseMcu7310() {
    if (controls_.EraseTypeIndex() != 1) return MassErase();
    const auto kilobytes = ExtendKilobytesFromText();
    if (!kilobytes) return false;
    return ErasePass(0x40, 0, 64 + *kilobytes - 1, "Page Erase MCU", "Page Erase MCU OK.");
}

bool Ksx7310Unit::IspProgramBank7310(int bank) {
    int portCap = firmware::kPageCount;
    // A page-erased extend bank has only its chosen size erased.
    if (bank == 1 && controls_.EraseTypeIndex() == 1 && !OverUsb()) {
        if (const auto kilobytes = ExtendKilobytesFromText()) portCap = 4 * *kilobytes;
        else return false;
    }
    return ProgramPages(BankSelect(bank), portCap, bank == 0 ? "Program BANK 0  " : "Program BANK 1 ", false);
}

int32_t Ksx7310Unit::IspReadCrc7310(int bank) {
    const int32_t crc = RunEngine(BankSelect(bank), kIspUsbFlagAlternate, 0x80, false, false);
    if (crc < 0) return crc;
    Log("Read CRC Bank" + std::to_string(bank) + " 0x" + Hex(static_cast<uint32_t>(crc), 2));
    NextLine();
    return crc;
}

int32_t Ksx7310Unit::IspReadChecksum7310(int bank) {
    if (OverUsb()) app_.services.clock.Sleep(100);
    else IspBusyWait(500);
    IspLeave7310();
    IspSleepSeconds(2);
    Write(Slaves.control, 0x90, 0x40, kIspUsbFlagAlternate);
    const uint8_t high = bank == 0 ? 0xA0 : 0x92;
    const int32_t sum = ReadWord(high, static_cast<uint8_t>(high + 1));
    if (sum < 0) return sum;
    Log("Read Checksum Bank" + std::to_string(bank + 1) + " 0x" + Hex(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

void Ksx7310Unit::IspLeave7310() { Write(Slaves.control, 0x90, 0x00, kIspUsbFlagAlternate); }

void Ksx7310Unit::IspClearMemo7310() { ClearLog(kLogLines); }

uint32_t Ksx7310Unit::IspLoadFile7310(int index) {
    if (index < 0 || index > 3) return 0;
    BankImage().Clear();
    uint32_t length = 0;
    if (index >= 2) {
        if (ReadWriterFile(controls_.WriterPath(index - 2), length) != FileRead::Loaded) return 0;
        WriterLength[index - 2] = length;
        TrueSize = length;
        return TrueSize;
    }
    const int bank = index;
    // The extend bank's raw read counts one byte past it, so a longer file
    // shows as longer than 32 KB.
    if (ReadBankFile(controls_.BankPath(bank), bank == 0 ? 65536 : 32768, bank == 1, length) != FileRead::Loaded) {
        BankLoaded[bank] = 0;
        return 0;
    }
    BankLength[bank] = length;
    if (bank == 0) {
        if (length == 0 || length > 65536) return 0;
        TrueSize = PromLength = 65536;
        controls_.ShowPromLength(0, "65536");
        BankSum[0] = firmware::ByteSum16(BankImage(), PromLength);
        controls_.ShowBankSum(0, Hex(BankSum[0], 4));
        return TrueSize;
    }
    if (length == 0) return 0;
    if (length > 32768) {
        controls_.ShowFileLength(1, std::to_string(length));
        return 0;
    }
    TrueSize = ExtendTrueSize(length, "Error,Bank 1 true size must be larger than file size.", "KSX7310TrueSize",
                              Bank1PageErase, Bank1Kilobytes);
    PromLength = TrueSize;
    controls_.ShowFileLength(1, std::to_string(length));
    controls_.ShowPromLength(1, std::to_string(PromLength));
    BankSum[1] = firmware::ByteSum16(BankImage(), PromLength);
    controls_.ShowBankSum(1, Hex(BankSum[1], 4));
    return TrueSize;
}

void Ksx7310Unit::IspBuildPages7310(uint32_t length) {
    firmware::BuildPages(BankImage(), length, 0x94, 0x94, PageRecordTable());
}

uint8_t Ksx7310Unit::IspCalcCrc7310(int bank) {
    const uint8_t shown = firmware::CalcCrc8(PageRecordTable(), PromLength);
    Log("Calculate CRC Bank" + std::to_string(bank) + " 0x" + Hex(shown, 2));
    NextLine();
    return firmware::CalcCrc8(PageRecordTable(), TrueSize);
}

bool Ksx7310Unit::IspSendEntryKey() { return false; }
bool Ksx7310Unit::IspEraseWriter7310() { return false; }
bool Ksx7310Unit::IspFillWriterImage7310(int, uint32_t) { return false; }
bool Ksx7310Unit::IspFillWriterParams7310() { return false; }
bool Ksx7310Unit::IspProgramWriterBank7310(int, const firmware::WriterImage&, uint32_t) { return false; }
bool Ksx7310Unit::IspFinishWriter7310() { return false; }
std::array<uint8_t, 2> Ksx7310Unit::EntryKey() const { return {}; }

}  // namespace vex
