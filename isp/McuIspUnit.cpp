/*
 * Carries out the ISP steps that the KSX units share. Register writes and reads go through
 * transfer_, which asks the link choice on every transfer; erase, program and check-engine
 * routines are built on bounded polls of the control slave. Each routine that gives up shows "MCU
 * link error" as a hint and writes its progress on LogLine, which only NextLine advances. Bank and
 * writer files are read into BankImage. While a RunFiles is held, each read is also kept under a
 * key, so later reads of that key in the same run return the same bytes without touching the disk.
 */
#include "isp/McuIspUnit.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "context/VexContext.h"
#include "device/McuIspRegisters.h"
#include "isp/McuIspControls.h"
#include "isp/image/IntelHex.h"

namespace vex {

namespace {
using namespace mcu_isp;
// Shown with the path for a run's file, and without it by ReadWriterFile.
constexpr const char* kCannotOpen = "Can not open file";
}  // namespace

// The link-choice lambda holds app by reference, so the link is chosen afresh on each transfer and
// app must outlive the unit.
McuIspUnit::McuIspUnit(VexContext& app, McuIspControls& controls)
    : app_(app),
      controls_(controls),
      transfer_(app.link, [&app] { return app.LinkChoice(); }),
      image_(std::make_unique<firmware::BankImage>()),
      records_(std::make_unique<firmware::PageRecordTable>()) {}

McuIspUnit::~McuIspUnit() = default;

// Uses the shorter page-busy bound and has no early end.
bool McuIspUnit::IspWaitBitsClear(uint8_t reg, uint8_t mask) { return PollClear(reg, mask, kPageBusyRereads); }

void McuIspUnit::IspBusyWait(int32_t n) {
    // Widened before multiplying, so a large n cannot overflow int; n = 3 gives 30,000 turns, and
    // n <= 0 does nothing.
    if (n > 0) app_.services.pacer.SpinTurns(static_cast<uint64_t>(n) * 10000);
}

void McuIspUnit::IspSleepSeconds(int32_t n) {
    // n = 5 sleeps 5,000 ms.
    if (n > 0) app_.services.clock.Sleep(static_cast<uint32_t>(n) * 1000);
}

int McuIspUnit::ProgramPageCount() const {
    if (TrueSize == 0) return 0;
    // 256 bytes gives last 0 and one page, 257 gives last 1 and two pages, and 65,536 gives last
    // 255 and 256 pages.
    const auto last = static_cast<uint8_t>((TrueSize & 0xFF) != 0 ? TrueSize / 256 : TrueSize / 256 - 1);
    return last + 1;
}

void McuIspUnit::Write(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag) {
    transfer_.WriteRegister(slave, reg, value, usbFlag);
}

void McuIspUnit::Write(uint8_t slave, uint8_t reg, std::initializer_list<uint8_t> data, uint8_t usbFlag) {
    transfer_.WriteBytes(slave, reg, std::span<const uint8_t>(data.begin(), data.size()), usbFlag);
}

// Always the run's own control slave; PollClearOn and CheckLink take another chip's slave
// explicitly.
std::optional<uint8_t> McuIspUnit::ReadControl(uint8_t reg) { return transfer_.ReadRegister(Slaves.control, reg); }

bool McuIspUnit::CheckLink(uint8_t control, bool anyBit6) {
    // Over USB anyBit6 is ignored: the extend select is written with a pause after each write, and
    // only an exact echo passes.
    if (OverUsb()) {
        Write(control, kControl, kSelectExtend);
        app_.services.pacer.BusyWait(20);
        Write(control, kLinkCheckClear, 0x00);
        app_.services.pacer.BusyWait(20);
        const auto mode = transfer_.ReadRegister(control, kControl);
        return mode && *mode == kSelectExtend;
    }
    Write(control, kControl, kSelectBank0);
    Write(control, kLinkCheckClear, 0x00);
    const auto mode = transfer_.ReadRegister(control, kControl);
    // An unanswered read fails the check before any bit is tested.
    if (!mode) return false;
    return anyBit6 ? (*mode & kInIspMode) != 0 : *mode == kSelectBank0;
}

bool McuIspUnit::PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    return PollClearOn(Slaves.control, reg, mask, bound, earlyEnd);
}

bool McuIspUnit::PollClearOn(uint8_t control, uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    auto value = transfer_.ReadRegister(control, reg);
    // An unanswered read keeps the loop going like a busy byte. The first read is never tested
    // against earlyEnd. With bound 3, after a busy first read the third re-read returns false
    // without being examined.
    for (int rereads = 0; !value || (*value & mask) != 0;) {
        value = transfer_.ReadRegister(control, reg);
        if (++rereads >= bound) return false;
        // earlyEnd counts only on an answered re-read; with earlyEnd 0 it never ends the poll.
        if (value && (*value & earlyEnd) != 0) return true;
    }
    return true;
}

bool McuIspUnit::ErasePass(uint8_t select, int first, int last, const std::string& startLine,
                           const std::string& endLine) {
    Log(startLine);
    Write(Slaves.control, kControl, select);
    for (int page = first; page <= last; ++page) {
        // The page number shares the register with the start bit, and the poll below waits for
        // that bit to clear.
        Write(Slaves.control, kPageErase, static_cast<uint8_t>(page | kStartErase));
        if (!PollClear(kPageErase, kStartErase, kPollRereads)) {
            // The start line stays where the pass stopped.
            NextLine();
            LinkError();
            return false;
        }
    }
    // Overwrites the start line, because Log never advances LogLine.
    Log(endLine);
    NextLine();
    return true;
}

bool McuIspUnit::MassErase(const std::string& endLine) {
    // Unlike ErasePass, no start line is written, so endLine is the only line this step leaves.
    Write(Slaves.control, kControl, kMassErase);
    if (!PollClear(kControl, kMassEraseBusy, kPollRereads)) {
        LinkError();
        return false;
    }
    Log(endLine);
    NextLine();
    return true;
}

bool McuIspUnit::ProgramPages(uint8_t select, int portPageCap, const std::string& prefix, bool pauseAfterUsbPage) {
    int pages = ProgramPageCount();
    const bool usb = OverUsb();
    bool ok = true;
    Write(Slaves.control, kControl, select);
    // Over USB the address high byte is written once and pages are not capped. On the port each
    // page gets its own address write, and the count is capped at portPageCap.
    if (usb) Write(Slaves.address, kPageAddress + 1, 0x00);
    else if (portPageCap < pages) pages = portPageCap;
    for (int page = 0; page < pages; ++page) {
        const auto& record = PageRecordTable().Records[page];
        if (!usb) Write(Slaves.address, kPageAddress, {static_cast<uint8_t>(page), 0x00});
        transfer_.WritePage(Slaves.address, kPageAddress, static_cast<uint16_t>(page * 256), record);
        // With 4 pages the progress reads 1, 26, 51 and 76 %. pages is at least 1 inside the loop,
        // so the division is defined.
        Log(prefix + std::to_string(page * 100 / pages + 1) + " %");
        if (usb) {
            // Over USB nothing is polled after a page, so ok stays true.
            if (pauseAfterUsbPage) app_.services.pacer.BusyWait(1);
        } else if (!IspWaitBitsClear(kControl, kPageProgramBusy)) {
            LinkError();
            ok = false;
            break;
        }
    }
    // Written even after a failure, replacing the last progress figure; with no pages it is the
    // only line.
    Log(prefix + "100 %");
    NextLine();
    return ok;
}

int32_t McuIspUnit::RunEngine(uint8_t select, uint8_t selectFlag, uint8_t command, bool earlyEndOnUsb,
                              bool twoBytes) {
    // A TrueSize of 0x8000 gives end 0x7FFF, which is sent below as 0x7F, 0xFF.
    const uint32_t end = TrueSize - 1;
    Write(Slaves.control, kControl, select, selectFlag);
    Write(Slaves.address, kPageAddress, {0x00, 0x00});
    Write(Slaves.address, kRangeEnd, {static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end)});
    // The range must be accepted before the engine command is written.
    if (!PollClear(kControl, kRangeBusy, kPollRereads)) {
        LinkError();
        return -1;
    }
    Write(Slaves.control, kEngine, command);
    // On the port the done bit always ends the busy poll early; over USB it does so only when
    // earlyEndOnUsb is set.
    const uint8_t earlyEnd = !OverUsb() || earlyEndOnUsb ? kEngineDone : 0x00;
    if (!PollClear(kEngine, kEngineBusy, kPollRereads, earlyEnd)) {
        LinkError();
        return -1;
    }
    if (!twoBytes) {
        const auto result = ReadControl(kResultLow);
        if (!result) {
            LinkError();
            return -1;
        }
        return *result;
    }
    const auto low = ReadControl(kResultLow);
    // The high byte is read only when the low one answered. Low 0x34 and high 0x12 give 0x1234, so
    // -1 can never be a real result.
    const auto high = low ? ReadControl(kResultHigh) : std::nullopt;
    if (!high) {
        LinkError();
        return -1;
    }
    return *high << 8 | *low;
}

int32_t McuIspUnit::ReadWord(uint8_t highReg, uint8_t lowReg) {
    const auto high = ReadControl(highReg);
    // The order is the reverse of RunEngine's: high first, and low only if high answered.
    const auto low = high ? ReadControl(lowReg) : std::nullopt;
    if (!low) {
        LinkError();
        return -1;
    }
    return *high << 8 | *low;
}

void McuIspUnit::Log(const std::string& text) { controls_.ShowLogLine(LogLine, text); }

void McuIspUnit::ClearLog(int lines) {
    // Blanks the lines but leaves LogLine where it was.
    for (int line = 0; line < lines; ++line) controls_.ShowLogLine(line, "");
}

void McuIspUnit::LinkError() { app_.ShowHint(kLinkError); }

std::optional<int> McuIspUnit::ExtendKilobytesFromText() {
    const std::string text = controls_.ExtendSizeText();
    int kilobytes = 0;
    // Only one or two characters, all digits: "07" gives 7, while "33", "1a" and an empty text
    // show the hint.
    bool whole = !text.empty() && text.size() <= 2;
    for (const char c : text) {
        if (c < '0' || c > '9') whole = false;
        else kilobytes = kilobytes * 10 + (c - '0');
    }
    if (!whole || kilobytes < 1 || kilobytes > 32) {
        app_.ShowHint(kExtendSizeError);
        return std::nullopt;
    }
    return kilobytes;
}

std::optional<int> McuIspUnit::ExtendKilobytesFromIndex() {
    const int index = controls_.ExtendSizeIndex();
    if (index < 0 || index > 31) {
        app_.ShowHint(kExtendSizeError);
        return std::nullopt;
    }
    // Combo index 0 to 31 maps to 1 to 32 KB.
    return index + 1;
}

McuIspUnit::RunFiles::RunFiles(McuIspUnit& unit) : unit_(unit) {
    // Each run starts with an empty map; a map left from before is replaced.
    unit_.runReads_ = std::make_unique<std::map<std::string, KeptRead>>();
}

McuIspUnit::RunFiles::~RunFiles() { unit_.runReads_.reset(); }

bool McuIspUnit::TakeRunRead(const std::string& key, uint32_t& length) {
    if (!runReads_) return false;
    const auto kept = runReads_->find(key);
    if (kept == runReads_->end()) return false;
    // The kept copy is copied back, and lastRead_ is set as the first read left it, so callers
    // cannot tell a kept read from a disk read.
    BankImage() = *kept->second.image;
    length = kept->second.length;
    lastRead_ = FileRead::Loaded;
    return true;
}

void McuIspUnit::KeepRunRead(const std::string& key, uint32_t length) {
    // Outside a run nothing is kept; a later read under the same key replaces the entry.
    if (runReads_) (*runReads_)[key] = {std::make_unique<firmware::BankImage>(BankImage()), length};
}

void McuIspUnit::ShowRunFileFault(const std::string& reason, const std::string& path) {
    controls_.ShowMessage(reason + "\n" + path);
}

bool McuIspUnit::ReadRunFile(const std::string& path, uint32_t limit, const std::function<uint32_t()>& load,
                             uint32_t& found) {
    if (!std::ifstream(path, std::ios::binary).is_open()) {
        ShowRunFileFault(kCannotOpen, path);
        return false;
    }
    // found is reset because the loader writes it. A load is accepted only when it returns nonzero
    // and found is at most limit.
    found = 0;
    if (load() != 0 && found <= limit) return true;
    switch (lastRead_) {
        // A refused HEX file has already shown its message, so a second one is not added.
        case FileRead::Refused: return false;  // the HEX reader's message names it
        case FileRead::CannotOpen: ShowRunFileFault(kCannotOpen, path); return false;
        case FileRead::Loaded: break;
    }
    ShowRunFileFault(found == 0 ? std::string("File Length = 0, please check it!")
                                : "File Length > " + std::to_string(limit / 1024) + "K, please check it!",
                     path);
    return false;
}

bool McuIspUnit::ReadRunWriterFile(const std::string& path, const std::function<uint32_t()>& load) {
    uint32_t length = 0;
    // The UINT32_MAX limit stops ReadRunFile from judging length, so the 16 KB check below gives
    // the writer's own message.
    if (!ReadRunFile(path, UINT32_MAX, [&] { return length = load(); }, length)) return false;
    if (length <= firmware::kWriterFileLimit) return true;
    ShowRunFileFault(kWriterFileTooLong, path);
    return false;
}

McuIspUnit::FileRead McuIspUnit::ReadBankFile(const std::string& path, uint32_t rawLimit, bool countPast,
                                              uint32_t& length, bool byDialogOnly) {
    // The path's kind letter becomes the dialog's choice once the file opens.
    int filter = controls_.OpenFilterIndex();
    if (!byDialogOnly && path.size() >= 3) {
        // "a.hex" gives 'h' and "a.bin" gives 'b'; any other letter keeps the dialog's filter.
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - 3])));
        if (kind == 'h') filter = 1;
        if (kind == 'b') filter = 2;
    }
    const bool hex = filter != 2;
    // The key encodes how the file was read, such as "raw 65536+ " and then the path, so a file
    // read as HEX and as raw is kept twice.
    const std::string key = (hex ? "hex " : "raw " + std::to_string(rawLimit) + (countPast ? "+ " : " ")) + path;
    const bool kept = TakeRunRead(key, length);
    if (!kept) lastRead_ = ReadBankFileFromDisk(path, hex, rawLimit, countPast, length);
    // Only a failed open leaves the dialog's filter unchanged; a refused HEX file still sets it.
    if (lastRead_ == FileRead::CannotOpen) return lastRead_;
    controls_.SetOpenFilterIndex(filter);
    if (!kept && lastRead_ == FileRead::Loaded) KeepRunRead(key, length);
    return lastRead_;
}

McuIspUnit::FileRead McuIspUnit::ReadBankFileFromDisk(const std::string& path, bool hex, uint32_t rawLimit,
                                                      bool countPast, uint32_t& length) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileRead::CannotOpen;
    if (hex) {
        const auto result = firmware::LoadIntelHex(in, BankImage(), length);
        if (result.code != 0) {
            controls_.ShowMessage(firmware::HexErrorMessage(result, path));
            return FileRead::Refused;
        }
        return FileRead::Loaded;
    }
    auto& image = BankImage();
    uint32_t stored = 0;
    char byte = 0;
    while (stored < rawLimit && in.get(byte)) image.Data[stored++] = static_cast<uint8_t>(byte);
    // With countPast one extra byte is counted but not stored. A 70,000-byte file read with
    // rawLimit 65,536 gives a length of 65,537, so callers can see it went over.
    if (countPast && stored == rawLimit && in.get(byte)) ++stored;
    // A read that broke off is not the file's end.
    if (in.bad()) return FileRead::CannotOpen;
    image.Length = stored;
    length = stored;
    return FileRead::Loaded;
}

McuIspUnit::FileRead McuIspUnit::ReadWriterFile(const std::string& path, uint32_t& length) {
    // Writer files are always Intel HEX.
    const std::string key = "hex " + path;
    if (TakeRunRead(key, length)) return lastRead_;
    // rawLimit and countPast play no part in a HEX read.
    lastRead_ = ReadBankFileFromDisk(path, true, 0, false, length);
    if (lastRead_ == FileRead::CannotOpen) controls_.ShowMessage(kCannotOpen);
    if (lastRead_ == FileRead::Loaded) KeepRunRead(key, length);
    return lastRead_;
}

uint32_t McuIspUnit::ExtendTrueSize(uint32_t bankLength, const std::string& sizeError,
                                    const std::string& sizeSetting, uint8_t& pageErase, uint8_t& kilobytes) {
    // With "Mass Erase" the bank is 32 KB and the size controls are left alone.
    if (controls_.EraseTypeIndex() == 0) {
        pageErase = 0;
        kilobytes = 0;
        return 32768;
    }
    // The smallest size that holds the file.
    const int fitting = static_cast<int>((bankLength - 1) / 1024);
    uint32_t size = bankLength;
    if (controls_.ExtendTrueSizeChecked()) {
        size = static_cast<uint32_t>(controls_.ExtendSizeIndex() + 1) * 1024;
        // With "Extend true size" checked and the combo at 3 KB, 3,072 < 5,000: the message is
        // shown, the combo is set to 5 KB, the size becomes 5,120 and index 4 is stored.
        if (size < bankLength) {
            controls_.ShowMessage(sizeError);
            controls_.SetExtendSizeIndex(fitting);
            size = static_cast<uint32_t>(fitting + 1) * 1024;
            controls_.SetParam(sizeSetting, static_cast<uint32_t>(fitting));
        }
    } else {
        // Unchecked, the size stays the exact file length while the combo shows the fitting KB.
        controls_.SetExtendSizeIndex(fitting);
    }
    pageErase = 1;
    // Read back after any change above, so it matches the combo's index.
    kilobytes = static_cast<uint8_t>(controls_.ExtendSizeIndex() + 1);
    return size;
}

std::string McuIspUnit::Hex(uint32_t value, int digits) {
    char text[16];
    // Hex(0x1A, 4) gives "001A"; the buffer has room for all eight digits of a 32-bit value.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

void McuIspUnit::ClearWriterImages() {
    WriterImageA.Clear();
    WriterImageB.Clear();
}

bool McuIspUnit::FillWriterFile(bool imageB, uint32_t length) {
    // On failure only the message is added here; the images stay as they were.
    if (!firmware::FillWriterFile(imageB ? WriterImageB : WriterImageA, BankImage(), length)) {
        controls_.ShowMessage(kWriterFileTooLong);
        return false;
    }
    return true;
}

void McuIspUnit::FillWriterBank(firmware::WriterPiece piece) {
    firmware::FillWriterBank(WriterImageA, WriterImageB, BankImage(), piece);
}

}  // namespace vex
