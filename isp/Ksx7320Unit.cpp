/*
 * Runs each step of an in-system programming pass on the KSX7320 through the shared McuIspUnit
 * base: link checks, mass or page erase, per-bank programming selected by a bank byte, reading
 * back the chip's CRC and word sum, and leaving ISP mode. A file load clears the shared BankImage
 * and fills it. It also sets the fields TrueSize, PromLength, BankLength and BankSum, which
 * IspCalcCrc7320 and the writer parameter block read later, so a load must come before those
 * calls. In writer mode the chips M1 and M2 are erased and programmed page by page, then a
 * parameter page goes to M1 and both chips are released. Most writer steps return false when the
 * link is over USB.
 */
#include "isp/Ksx7320Unit.h"

#include <algorithm>
#include <span>

#include "context/VexContext.h"
#include "isp/McuIspControls.h"
#include "isp/image/Checksums.h"

namespace vex {

namespace {
constexpr uint8_t kBankSelects[3] = {0x40, 0x44, 0x60};
// Banks 1 and 2 pick their own select byte; every other value, including an out-of-range one,
// falls back to bank 0's byte.
uint8_t BankSelect7320(int bank) { return kBankSelects[bank == 1 || bank == 2 ? bank : 0]; }
constexpr IspSlavePair kWriterM1{0x94, 0x96};
constexpr IspSlavePair kWriterM2{0x90, 0x92};
}  // namespace

Ksx7320Unit::Ksx7320Unit(VexContext& app, McuIspControls& controls) : McuIspUnit(app, controls) {}

bool Ksx7320Unit::IspCheckLink7320() { return CheckLink(Slaves.control, true); }

bool Ksx7320Unit::IspCheckLink7320M2() { return CheckLink(OverUsb() ? 0x94 : 0x90, true); }

// Any erase type other than index 1 does a mass erase. With page erase, the bank-2 range depends
// on the extend size, and nothing is erased if that size can't be resolved. For example, 32 KB
// erases bank-2 pages 0 to 31. The && chain stops at the first pass that fails.
bool Ksx7320Unit::IspEraseMcu7320() {
    if (controls_.EraseTypeIndex() != 1) return MassErase();
    const auto kilobytes = ExtendKilobytesFromIndex();
    if (!kilobytes) return false;
    return ErasePass(0x40, 0, 63, "Page Erase Bank0...", "Page Erase Bank0 OK.") &&
           ErasePass(0x40, 64, 127, "Page Erase Bank1...", "Page Erase Bank1 OK.") &&
           ErasePass(0x42, 0, *kilobytes - 1, "Page Erase Bank2...", "Page Erase Bank2 OK.");
}

bool Ksx7320Unit::IspProgramBank7320(int bank) {
    return ProgramPages(BankSelect7320(bank), firmware::kPageCount, "Program Bank" + std::to_string(bank) + " ", true);
}

// Bank 1 uses its own command byte and every other bank shares one. A negative engine result is
// passed back unlogged so callers can treat it as an error.
int32_t Ksx7320Unit::IspReadCrc7320(int bank) {
    const uint8_t command = bank == 1 ? 0xB0 : 0xA0;
    const int32_t crc = RunEngine(BankSelect7320(bank), kIspUsbFlagAlternate, command, true, true);
    if (crc < 0) return crc;
    Log("Read CRC         0x" + Hex(static_cast<uint32_t>(crc), 4));
    NextLine();
    return crc;
}

int32_t Ksx7320Unit::IspReadChecksum7320(int bank) {
    const uint8_t command = bank == 1 ? 0x90 : 0x80;
    const int32_t sum = RunEngine(BankSelect7320(bank), kIspUsbFlag, command, true, true);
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

// Indexes 0 to 2 load banks. Indexes 3, 4, 6 and 7 map to writer rows 0 to 3, so index 6 loads row
// 2. Index 5 and anything outside 0 to 7 return 0 before the image is touched.
uint32_t Ksx7320Unit::IspLoadFile7320(int index) {
    static constexpr int kWriterFiles[8] = {-1, -1, -1, 0, 1, -1, 2, 3};
    if (index < 0 || index > 7 || (index > 2 && kWriterFiles[index] < 0)) return 0;
    // The image is cleared first so that data from an earlier file can't remain past the end of a
    // shorter one.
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

// BankLength is recorded even when the file is then rejected. Bank 2 accepts at most 32768 bytes
// and the other banks 65536, and an empty file returns 0.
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
    // Because PromLength equals TrueSize here, the stored sum and the shown sum cover the same
    // range.
    PromLength = TrueSize;
    controls_.ShowFileLength(bank, std::to_string(length));
    controls_.ShowPromLength(bank, std::to_string(PromLength));
    BankSum[bank] = firmware::WordSum16(BankImage(), TrueSize);
    controls_.ShowBankSum(bank, Hex(firmware::WordSum16(BankImage(), PromLength), 4));
    return TrueSize;
}

// Acts only in writer mode (download type 0) with page erase selected. The transfer is pinned to
// the IIC comm type, whatever link the unit otherwise uses.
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

// The logged CRC covers PromLength, while the returned one covers TrueSize. After LoadBank the two
// lengths are equal.
uint16_t Ksx7320Unit::IspCalcCrc7320() {
    const uint16_t shown = firmware::CalcCrc16(PageRecordTable(), PromLength);
    Log("Calculate CRC   0x" + Hex(shown, 4));
    NextLine();
    return firmware::CalcCrc16(PageRecordTable(), TrueSize);
}

bool Ksx7320Unit::IspWriterLink7320() {
    // Over the bridge the writer pages could reach chip M1 only.
    if (OverUsb()) {
        controls_.ShowMessage(kWriterNeedsIic);
        return false;
    }
    return true;
}

bool Ksx7320Unit::EraseWriterChip(IspSlavePair chip) {
    if (OverUsb()) return false;
    Write(chip.control, 0x90, 0xC0);
    return PollClearOn(chip.control, 0x90, 0x80, kPollRereads);
}

bool Ksx7320Unit::IspEraseWriter7320M1() { return EraseWriterChip(kWriterM1); }

bool Ksx7320Unit::IspEraseWriter7320M2() { return EraseWriterChip(kWriterM2); }

bool Ksx7320Unit::IspFillWriterImage7320(int kind, uint32_t length) {
    switch (kind) {
        case 0:
        case 1: FillWriterBank(firmware::WriterPiece::TargetBank); return true;
        case 2: FillWriterBank(firmware::WriterPiece::ExtendBank); return true;
        case 3:
        case 6: return FillWriterFile(false, length);
        case 4:
        case 7: return FillWriterFile(true, length);
        default: return false;
    }
}

// Kinds 0 and 1 go to M1 and kinds 2 and 3 to M2. Even kinds use select 0x40 and are labelled
// "Bank 1", odd kinds use 0x44 and are labelled "Bank 2".
bool Ksx7320Unit::IspProgramWriterBank7320(int kind, const firmware::WriterImage& image, uint32_t size) {
    if (OverUsb() || kind < 0 || kind > 3) return false;
    const IspSlavePair chip = kind < 2 ? kWriterM1 : kWriterM2;
    const std::string name = std::string(kind < 2 ? "M1" : "M2") + (kind % 2 == 0 ? "Bank 1" : "Bank 2");
    // Rounds up to whole 256-byte pages and caps the count at kPageCount. For example, 1000 bytes
    // gives 4 pages and 65536 bytes gives 256.
    const int pages = static_cast<int>(std::min<uint32_t>(size / 256 + (size % 256 != 0 ? 1 : 0), firmware::kPageCount));
    bool ok = true;
    Write(chip.control, 0x90, kind % 2 == 0 ? 0x40 : 0x44);
    for (int page = 0; page < pages; ++page) {
        Write(chip.address, 0x92, {static_cast<uint8_t>(page), 0x00});
        transfer_.WriteBytes(chip.control, 0x94,
                             std::span<const uint8_t>(image.Data.data() + page * firmware::kPageSize,
                                                      firmware::kPageSize));
        Log(name + " Program " + std::to_string(page * 100 / 255));
        // Each page waits for bit 0x10 to clear. A timeout reports a link error and stops, leaving
        // the later pages unwritten.
        if (!PollClearOn(chip.control, 0x90, 0x10, kPageBusyRereads)) {
            LinkError();
            ok = false;
            break;
        }
    }
    Log(name + (ok ? " : 1 to 4  OK." : " : 1 to 4  FAIL."));
    NextLine();
    return ok;
}

// The block is built from the sizes, sums, loaded flags and bank-2 erase settings that earlier
// loads stored, so it reflects whatever was loaded last.
bool Ksx7320Unit::IspWriteWriterParams7320(const firmware::WriterImage& m1ImageA) {
    if (OverUsb()) return false;
    firmware::WriterParams7320 params;
    params.bankSize = WriterBankSize;
    params.bankSum = BankSum;
    params.bankLoaded = BankLoaded;
    params.bank2PageErase = Bank2PageErase;
    params.bank2Kilobytes = Bank2Kilobytes;
    // Page 63 of M1's own image A with the block: bytes 0 to 249, then 0xFF.
    std::array<uint8_t, firmware::kPageSize> page;
    page.fill(0xFF);
    const uint32_t base = firmware::kWriterParamPage * firmware::kPageSize;
    std::copy_n(m1ImageA.Data.begin() + base, 250, page.begin());
    const auto block = firmware::WriterParameterBlock7320(params);
    // The block's offset is taken relative to the page start, so it lands inside the copied page
    // and overwrites part of the 0xFF fill or the 250 copied bytes.
    std::copy(block.begin(), block.end(), page.begin() + (firmware::kWriterParamOffset - base));

    Write(kWriterM1.control, 0x90, 0x40);
    Write(kWriterM1.address, 0x92, {static_cast<uint8_t>(firmware::kWriterParamPage), 0x00});
    transfer_.WriteBytes(kWriterM1.control, 0x94, page);
    // The bound ends the wait silently; the pauses follow in any case.
    const bool done = PollClearOn(kWriterM1.control, 0x90, 0x10, kPageBusyRereads);
    for (int pause = 0; pause < 8; ++pause) IspBusyWait(6000);
    return done;
}

// Both release writes are made even when the first fails, because each result is kept in its own
// variable before they are combined.
bool Ksx7320Unit::IspFinishWriter7320() {
    if (OverUsb()) return false;
    const bool m1 = transfer_.WriteRegister(kWriterM1.control, 0x39, 0x02);
    const bool m2 = transfer_.WriteRegister(kWriterM2.control, 0x39, 0x02);
    return m1 && m2;
}

}  // namespace vex
