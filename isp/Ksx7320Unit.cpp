#include "isp/Ksx7320Unit.h"

#include "context/VexContext.h"
#include "isp/McuIspControls.h"
#include "isp/image/Checksums.h"

namespace vex {

namespace {
constexpr uint8_t kBankSelects[3] = {0x40, 0x44, 0x60};
uint8_t BankSelect(int bank) { return kBankSelects[bank == 1 || bank == 2 ? bank : 0]; }
}  // namespace

Ksx7320Unit::Ksx7320Unit(VexContext& app, McuIspControls& controls) : McuIspUnit(app, controls) {}

bool Ksx7320Unit::IspCheckLink7320() { return CheckLink(Slaves.control, true); }

bool Ksx7320Unit::IspCheckLink7320M2() { return CheckLink(OverUsb() ? 0x94 : 0x90, true); }

bool Ksx7320Unit::IspEraseMcu7320() {
    if (controls_.EraseTypeIndex() != 1) return MassErase();
    const auto kilobytes = ExtendKilobytesFromIndex();
    if (!kilobytes) return false;
    return ErasePass(0x40, 0, 63, "Page Erase Bank0...", "Page Erase Bank0 OK.") &&
           ErasePass(0x40, 64, 127, "Page Erase Bank1...", "Page Erase Bank1 OK.") &&
           ErasePass(0x42, 0, *kilobytes - 1, "Page Erase Bank2...", "Page Erase Bank2 OK.");
}

bool Ksx7320Unit::IspProgramBank7320(int bank) {
    return ProgramPages(BankSelect(bank), firmware::kPageCount, "Program Bank" + std::to_string(bank) + " ", true);
}

int32_t Ksx7320Unit::IspReadCrc7320(int bank) {
    const uint8_t command = bank == 1 ? 0xB0 : 0xA0;
    const int32_t crc = RunEngine(BankSelect(bank), kIspUsbFlagAlternate, command, true, true);
    if (crc < 0) return crc;
    Log("Read CRC         0x" + Hex(static_cast<uint32_t>(crc), 4));
    NextLine();
    return crc;
}

int32_t Ksx7320Unit::IspReadChecksum7320(int bank) {
    const uint8_t command = bank == 1 ? 0x90 : 0x80;
    const int32_t sum = RunEngine(BankSelect(bank), kIspUsbFlag, command, true, true);
    if (sum < 0) return sum;
    Log("Read CkSum         0x" + Hex(static_cast<uint32_t>(sum), 4));
    NextLine();
    return sum;
}

void Ksx7320Unit::IspLeave7320() {
    if (OverUsb()) Write(Slaves.control, 0x90, 0x00);
    else Write(Slaves.control, 0x39, 0x02);
}

void Ksx7320Unit::IspClearMemo7320() { ClearLog(kLogLines); }

uint32_t Ksx7320Unit::IspLoadFile7320(int index) {
    static constexpr int kWriterFiles[8] = {-1, -1, -1, 0, 1, -1, 2, 3};
    if (index < 0 || index > 7 || (index > 2 && kWriterFiles[index] < 0)) return 0;
    BankImage().Clear();
    uint32_t result = 0;
    if (index <= 2) {
        result = LoadBank(index);
    } else {
        const int file = kWriterFiles[index];
        uint32_t length = 0;
        if (ReadWriterFile(controls_.WriterPath(file), length) != FileRead::Loaded) return 0;
        WriterLength[file] = length;
        TrueSize = length;
        result = TrueSize;
    }
    if (result != 0) ClearWriterRange();
    return result;
}

uint32_t Ksx7320Unit::LoadBank(int bank) {
    uint32_t length = 0;
    if (ReadBankFile(controls_.BankPath(bank), 65536, true, length) != FileRead::Loaded) return 0;
    BankLength[bank] = length;
    if (length == 0 || length > (bank == 2 ? 32768u : 65536u)) return 0;
    if (bank == 2) {
        TrueSize = ExtendTrueSize(length, "Error,Bank 2 true size must be larger than file size.", "KSX7320TrueSize",
                                  Bank2PageErase, Bank2Kilobytes);
    } else {
        TrueSize = 65536;
    }
    PromLength = TrueSize;
    controls_.ShowFileLength(bank, std::to_string(length));
    controls_.ShowPromLength(bank, std::to_string(PromLength));
    BankSum[bank] = firmware::WordSum16(BankImage(), TrueSize);
    controls_.ShowBankSum(bank, Hex(firmware::WordSum16(BankImage(), PromLength), 4));
    return TrueSize;
}

void Ksx7320Unit::ClearWriterRange() {
    if (controls_.DownloadTypeIndex() != 0 || controls_.EraseTypeIndex() != 1) return;
    // Over the printer port whatever the link.
    IspTransfer port(app_.link, [] { return static_cast<int>(kCommIic); });
    port.WriteRegister(Slaves.control, 0xA0, 0x00);
    port.WriteRegister(Slaves.control, 0xA1, 0x00);
}

void Ksx7320Unit::IspBuildPages7320(uint32_t length) {
    firmware::BuildPages(BankImage(), length, Slaves.control, 0x94, PageRecordTable());
}

void Ksx7320Unit::IspBuildPages7320M2(uint32_t length) {
    firmware::BuildPages(BankImage(), length, 0x90, 0x94, PageRecordTable());
}

uint16_t Ksx7320Unit::IspCalcCrc7320() {
    const uint16_t shown = firmware::CalcCrc16(PageRecordTable(), PromLength);
    Log("Calculate CRC   0x" + Hex(shown, 4));
    NextLine();
    return firmware::CalcCrc16(PageRecordTable(), TrueSize);
}

bool Ksx7320Unit::IspWriterLink7320() { return false; }
bool Ksx7320Unit::IspEraseWriter7320M1() { return false; }
bool Ksx7320Unit::IspEraseWriter7320M2() { return false; }
bool Ksx7320Unit::IspFillWriterImage7320(int, uint32_t) { return false; }
bool Ksx7320Unit::IspProgramWriterBank7320(int, const firmware::WriterImage&, uint32_t) { return false; }
bool Ksx7320Unit::IspWriteWriterParams7320(const firmware::WriterImage&) { return false; }
bool Ksx7320Unit::IspFinishWriter7320() { return false; }

}  // namespace vex
