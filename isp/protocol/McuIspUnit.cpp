/*
 * The MCU ISP core that both units build on: register writes, reads and bounded polls go through
 * transfer_, and erase, program and check-engine steps run on them, logging progress and ending
 * with "MCU link error" on the first failure. File loading runs ReadRunBank or ReadRunWriterFile,
 * then ReadRunFile, then the unit's virtual loader, then ReadBankFile or LoadWriterFile, then a
 * kept read or ReadBankFileFromDisk. The cache only exists while a RunFiles is alive. Loads also
 * record lengths, sums and extend sizes in shown_, which the window drains with TakeShown.
 */
#include "isp/protocol/McuIspUnit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include "isp/image/IntelHex.h"
#include "isp/protocol/FirmwareFile.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {
namespace reg = mcu_isp;
constexpr const char* kCannotOpen = "Can not open file";
// The number of items in the extend size combo; it bounds both the typed text and the item index.
constexpr int kSizeItems = 32;

// Enum order gives the writer array slots 0 to 3; the callers index with operator[], so there is
// no bounds check.
int FileIndex(WriterFile file) { return static_cast<int>(file); }
}  // namespace

// Under "Mass Erase" only trueSize is set (32768), so no sizeIndex comes back and pageErase and
// kilobytes stay 0.
ExtendSize DecideExtendSize(uint32_t bankLength, const McuIspChoices& choices) {
    ExtendSize decided;
    if (!choices.pageErase) {
        decided.trueSize = 32768;
        return decided;
    }
    // The smallest size that holds the file.
    const int fitting = static_cast<int>((bankLength - 1) / 1024);
    // index is the item that kilobytes follows. When a chosen size fits, the index is kept and
    // sizeIndex stays empty, so the combo is not moved.
    int index = choices.extendSizeIndex;
    decided.trueSize = bankLength;
    // Example: a 5000-byte file gives fitting 4 (5 KB). With "Extend true size" and item 2 chosen,
    // 3072 is less than 5000, so tooSmall is set, the index becomes 4 and trueSize 5120. Without
    // it, trueSize stays 5000 and the index moves to 4.
    if (choices.extendTrueSize) {
        decided.trueSize = static_cast<uint32_t>(index + 1) * 1024;
        if (decided.trueSize < bankLength) {
            decided.tooSmall = true;
            decided.sizeIndex = index = fitting;
            decided.trueSize = static_cast<uint32_t>(fitting + 1) * 1024;
        }
    } else {
        decided.sizeIndex = index = fitting;
    }
    decided.pageErase = 1;
    decided.kilobytes = static_cast<uint8_t>(index + 1);
    return decided;
}

// The lambda asks the host's link choice on every transfer, so OnLink and the transfer follow a
// link change between calls without rebuilding the unit.
McuIspUnit::McuIspUnit(const IspBoard& board, const firmware::McuIspChipRow& chip)
    : Slaves(chip.slaves),
      board_(board),
      chip_(chip),
      transfer_(board.link, [&host = board.host] { return host.LinkChoice(); }),
      log_(chip.logLines),
      image_(std::make_unique<firmware::BankImage>()),
      records_(std::make_unique<firmware::PageRecordTable>()) {}

McuIspUnit::~McuIspUnit() = default;

// Hands over everything gathered since the last take and leaves an empty McuShown, so each box
// update is shown once.
McuShown McuIspUnit::TakeShown() { return std::exchange(shown_, McuShown{}); }

// The bank accessors use at(), so a bank outside 0 to 2 throws std::out_of_range rather than
// touching another bank.
const std::string& McuIspUnit::BankPath(int bank) const { return bankPath_.at(static_cast<size_t>(bank)); }
void McuIspUnit::SetBankPath(int bank, const std::string& path) { bankPath_.at(static_cast<size_t>(bank)) = path; }
bool McuIspUnit::BankLoaded(int bank) const { return bankLoaded_.at(static_cast<size_t>(bank)); }
void McuIspUnit::SetBankLoaded(int bank, bool loaded) { bankLoaded_.at(static_cast<size_t>(bank)) = loaded; }
uint32_t McuIspUnit::BankLength(int bank) const { return bankLength_.at(static_cast<size_t>(bank)); }
void McuIspUnit::SetBankLength(int bank, uint32_t length) { bankLength_.at(static_cast<size_t>(bank)) = length; }
uint16_t McuIspUnit::BankSum(int bank) const { return bankSum_.at(static_cast<size_t>(bank)); }
void McuIspUnit::SetBankSum(int bank, uint16_t sum) { bankSum_.at(static_cast<size_t>(bank)) = sum; }

void McuIspUnit::SetExtendErase(uint8_t pageErase, uint8_t kilobytes) {
    extendPageErase_ = pageErase;
    extendKilobytes_ = kilobytes;
}

const std::string& McuIspUnit::WriterPath(WriterFile file) const { return writerPath_[FileIndex(file)]; }
void McuIspUnit::SetWriterPath(WriterFile file, const std::string& path) { writerPath_[FileIndex(file)] = path; }
uint32_t McuIspUnit::WriterLength(WriterFile file) const { return writerLength_[FileIndex(file)]; }

// Unlike the accessors above, a bank outside the chip's table falls back to row 0 instead of
// throwing.
const firmware::McuBankRow& McuIspUnit::Bank(int bank) const {
    return chip_.banks[static_cast<size_t>(bank >= 0 && bank < BankCount() ? bank : 0)];
}

// Uses the row's page-busy bound, not pollRereads, because ProgramPages waits on each page with
// it.
bool McuIspUnit::IspWaitBitsClear(uint8_t reg, uint8_t mask) { return PollClear(reg, mask, chip_.pageBusyRereads); }

// Each message is the control slave address, the sum register and a zero byte, sent with
// DirectWrite instead of through transfer_.
void McuIspUnit::ClearLatchedSums() {
    for (const uint8_t sumRegister : {reg::kBank0SumHigh, reg::kBank0SumLow}) {
        const uint8_t message[3] = {Slaves.control, sumRegister, 0x00};
        transfer_.link().DirectWrite(message);
    }
}

void McuIspUnit::IspBusyWait(int32_t n) {
    // A zero or negative n waits not at all; n = 3 spins 30,000 turns.
    if (n > 0) board_.pacer.SpinTurns(static_cast<uint64_t>(n) * 10000);
}

void McuIspUnit::IspSleepSeconds(int32_t n) {
    // n = 2 sleeps 2000 ms.
    if (n > 0) board_.clock.Sleep(static_cast<uint32_t>(n) * 1000);
}

int McuIspUnit::ProgramPageCount() const {
    if (trueSize_ == 0) return 0;
    // 512 bytes leaves the low byte 0, so last = 1 and there are 2 pages; 513 gives last = 2, so 3
    // pages. 65536 gives last 255, the largest count, 256.
    const auto last = static_cast<uint8_t>((trueSize_ & 0xFF) != 0 ? trueSize_ / 256 : trueSize_ / 256 - 1);
    return last + 1;
}

bool McuIspUnit::Write(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag) {
    return transfer_.WriteRegister(slave, reg, value, usbFlag);
}

bool McuIspUnit::Write(uint8_t slave, uint8_t reg, std::initializer_list<uint8_t> data, uint8_t usbFlag) {
    return transfer_.WriteBytes(slave, reg, std::span<const uint8_t>(data.begin(), data.size()), usbFlag);
}

std::optional<uint8_t> McuIspUnit::ReadControl(uint8_t reg) { return transfer_.ReadRegister(Slaves.control, reg); }

// The check select and the pause both come from the row for the current link.
bool McuIspUnit::CheckLink(uint8_t control) {
    const uint8_t select = OnLink(chip_.checkSelect);
    const int pause = OnLink(chip_.entryPause);
    // The select enters ISP mode, and the clear write follows only after the pause. Any failed
    // write ends the check before the mode is read.
    if (!Write(control, reg::kControl, select)) return false;
    board_.pacer.BusyWait(pause);
    if (!Write(control, reg::kLinkCheckClear, 0x00)) return false;
    board_.pacer.BusyWait(pause);
    const auto mode = transfer_.ReadRegister(control, reg::kControl);
    if (!mode) return false;
    // Depending on the row for this link, either any byte with the ISP mode bit passes, or only
    // the select byte read back exactly.
    return OnLink(chip_.checkAnyModeBit) ? (*mode & reg::kInIspMode) != 0 : *mode == select;
}

bool McuIspUnit::PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    return PollClearOn(Slaves.control, reg, mask, bound, earlyEnd);
}

// The first read is not counted. An unanswered read keeps the loop going just like a busy one.
bool McuIspUnit::PollClearOn(uint8_t control, uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    auto value = transfer_.ReadRegister(control, reg);
    for (int rereads = 0; !value || (*value & mask) != 0;) {
        value = transfer_.ReadRegister(control, reg);
        // The bound is checked before earlyEnd, so the read that reaches the bound is never
        // examined. With bound 3, a busy first read and three more re-reads give false.
        if (++rereads >= bound) return false;
        // A zero earlyEnd never ends the poll early.
        if (value && (*value & earlyEnd) != 0) return true;
    }
    return true;
}

bool McuIspUnit::ErasePass(uint8_t select, int first, int last, const std::string& startLine,
                           const std::string& endLine) {
    Log(startLine);
    // The erase select is written once for the whole pass, then each page is started with its
    // number ORed with the start bit and polled until that bit clears.
    bool erased = Write(Slaves.control, reg::kControl, select);
    for (int page = first; erased && page <= last; ++page) {
        erased = Write(Slaves.control, reg::kPageErase, static_cast<uint8_t>(page | reg::kStartErase)) &&
                 PollClear(reg::kPageErase, reg::kStartErase, chip_.pollRereads);
    }
    if (!erased) {
        // The start line stays where the pass stopped.
        NextLine();
        LinkError();
        return false;
    }
    // On success the end line overwrites the start line before the log moves on.
    Log(endLine);
    NextLine();
    return true;
}

bool McuIspUnit::MassErase(const std::string& endLine) {
    // The mass-erase command goes to the control register, and the poll waits on that register's
    // busy bit.
    if (!Write(Slaves.control, reg::kControl, reg::kMassErase) ||
        !PollClear(reg::kControl, reg::kMassEraseBusy, chip_.pollRereads)) {
        LinkError();
        return false;
    }
    Log(endLine);
    NextLine();
    return true;
}

bool McuIspUnit::ProgramPages(int bank, int pageCap, const std::string& prefix, int requestPagePause) {
    // With pages 0, only the bank select is written before the closing "100 %" line.
    const int pages = std::min(ProgramPageCount(), pageCap);
    // A page request that waits for itself carries the page's address (its
    // high byte is set once); else each page's address goes first and the
    // chip is polled until the page is programmed.
    const bool requests = transfer_.RequestsWaitThemselves();
    bool ok = Write(Slaves.control, reg::kControl, Bank(bank).select);
    // The high address byte is written once. Each page after that carries its full address (page x
    // 256) in its own request.
    if (requests) ok = ok && Write(Slaves.address, reg::kPageAddress + 1, 0x00);
    for (int page = 0; ok && page < pages; ++page) {
        const auto& record = PageRecordTable().Records[page];
        // Over other links the two-byte address (page, 0) precedes each page's data.
        if (!requests) ok = Write(Slaves.address, reg::kPageAddress, {static_cast<uint8_t>(page), 0x00});
        ok = ok && transfer_.WritePage(Slaves.address, reg::kPageAddress, static_cast<uint16_t>(page * 256), record);
        // The break comes before the progress line, so a failed page logs no percentage of its
        // own.
        if (!ok) break;
        // page x 100 / pages + 1: with 4 pages the line shows 1, 26, 51 and 76 %, and the closing
        // line writes 100 %.
        Log(prefix + std::to_string(page * 100 / pages + 1) + " %");
        if (requests) board_.pacer.BusyWait(requestPagePause);
        else ok = IspWaitBitsClear(reg::kControl, reg::kPageProgramBusy);
    }
    if (!ok) LinkError();
    // The 100 % line is written even after a failure, under the link error.
    Log(prefix + "100 %");
    NextLine();
    return ok;
}

int32_t McuIspUnit::RunEngine(int bank, uint8_t selectFlag, uint8_t command) {
    // The range written is 0 to trueSize - 1, high byte first. For example, a trueSize of 0x1234
    // writes {0x12, 0x33}.
    const uint32_t end = trueSize_ - 1;
    if (!Write(Slaves.control, reg::kControl, Bank(bank).select, selectFlag) ||
        !Write(Slaves.address, reg::kPageAddress, {0x00, 0x00}) ||
        !Write(Slaves.address, reg::kRangeEnd, {static_cast<uint8_t>(end >> 8), static_cast<uint8_t>(end)}) ||
        !PollClear(reg::kControl, reg::kRangeBusy, chip_.pollRereads)) {
        LinkError();
        return -1;
    }
    // Only where the row says so for this link may the done bit end the engine poll early.
    const uint8_t earlyEnd = OnLink(chip_.engineEarlyEnd) ? reg::kEngineDone : 0x00;
    if (!Write(Slaves.control, reg::kEngine, command) ||
        !PollClear(reg::kEngine, reg::kEngineBusy, chip_.pollRereads, earlyEnd)) {
        LinkError();
        return -1;
    }
    if (!chip_.twoByteChecks) {
        const auto result = ReadControl(reg::kResultLow);
        if (!result) {
            LinkError();
            return -1;
        }
        return *result;
    }
    const auto low = ReadControl(reg::kResultLow);
    // Low is read first and high only when low answered. Success is never negative, so -1 can mean
    // failure. For example, high 0x12 and low 0x34 give 4660.
    const auto high = low ? ReadControl(reg::kResultHigh) : std::nullopt;
    if (!high) {
        LinkError();
        return -1;
    }
    return *high << 8 | *low;
}

int32_t McuIspUnit::ReadWord(uint8_t highReg, uint8_t lowReg) {
    // Here the order is reversed: high first, then low only when high answered.
    const auto high = ReadControl(highReg);
    const auto low = high ? ReadControl(lowReg) : std::nullopt;
    if (!low) {
        LinkError();
        return -1;
    }
    return *high << 8 | *low;
}

std::optional<int> McuIspUnit::ExtendKilobytesFromText() {
    const std::string& text = choices_.extendSizeText;
    int kilobytes = 0;
    // Only one or two characters, all digits, can pass: "08" gives 8, while " 5", "0", "33" and
    // empty text fail with the size message.
    bool whole = !text.empty() && text.size() <= 2;
    for (const char c : text) {
        if (c < '0' || c > '9') whole = false;
        else kilobytes = kilobytes * 10 + (c - '0');
    }
    if (!whole || kilobytes < 1 || kilobytes > kSizeItems) {
        log_.Hint(kExtendSizeError);
        return std::nullopt;
    }
    return kilobytes;
}

std::optional<int> McuIspUnit::ExtendKilobytesFromIndex() {
    const int index = choices_.extendSizeIndex;
    // The index -1, which stands for typed text that is no item, fails here; item 31 gives 32 KB.
    if (index < 0 || index >= kSizeItems) {
        log_.Hint(kExtendSizeError);
        return std::nullopt;
    }
    return index + 1;
}

McuIspUnit::RunFiles::RunFiles(McuIspUnit& unit) : unit_(unit) {
    // A new RunFiles replaces any map already held, and any RunFiles that ends drops the map, so
    // reads after that go to disk again.
    unit_.runReads_ = std::make_unique<std::map<std::string, KeptRead>>();
}

McuIspUnit::RunFiles::~RunFiles() { unit_.runReads_.reset(); }

bool McuIspUnit::TakeRunRead(const std::string& key, uint32_t& length) {
    if (!runReads_) return false;
    const auto kept = runReads_->find(key);
    if (kept == runReads_->end()) return false;
    // The kept image is copied into the unit's image, and lastRead_ reads as Loaded, as if the
    // disk read had just succeeded.
    BankImage() = *kept->second.image;
    length = kept->second.length;
    lastRead_ = FileRead::Loaded;
    return true;
}

void McuIspUnit::KeepRunRead(const std::string& key, uint32_t length) {
    // Stores a copy of the current image under key, replacing any entry already there. Outside a
    // run nothing is kept.
    if (runReads_) (*runReads_)[key] = {std::make_unique<firmware::BankImage>(BankImage()), length};
}

void McuIspUnit::ShowRunFileFault(const std::string& reason, const std::string& path) {
    ShowMessage(reason + "\n" + path);
}

std::string McuIspUnit::CannotOpenText() const { return std::string(kCannotOpen) + "\n" + lastReadError_; }

std::string McuIspUnit::WithUnreadReason(const std::string& text) const {
    return lastRead_ == FileRead::CannotOpen ? text + "\n" + lastReadError_ : text;
}

bool McuIspUnit::ReadRunFile(const std::string& path, uint32_t limit, const std::function<uint32_t()>& load,
                             uint32_t& found) {
    // This read only proves the file can be read; its bytes are dropped, and the loader reads the
    // file again (or takes the kept read).
    if (!ReadFirmwareFile(path, &lastReadError_)) {
        lastRead_ = FileRead::CannotOpen;
        ShowMessage(CannotOpenText());
        return false;
    }
    // found is reset because the loader sets it: for a bank it is the bank's stored length, for a
    // writer file the lambda's length.
    found = 0;
    if (load() != 0 && found <= limit) return true;
    switch (lastRead_) {
        // A Loaded result that still failed means the file was read but was empty or over limit.
        // For example, 70000 bytes against 65536 gives "File Length > 64K".
        case FileRead::Refused: return false;  // the HEX reader's message names it
        case FileRead::CannotOpen: ShowMessage(CannotOpenText()); return false;
        case FileRead::Loaded: break;
    }
    ShowRunFileFault(found == 0 ? std::string("File Length = 0, please check it!")
                                : "File Length > " + std::to_string(limit / 1024) + "K, please check it!",
                     path);
    return false;
}

bool McuIspUnit::ReadRunBank(int bank) {
    const size_t at = static_cast<size_t>(bank);
    const bool loaded = BankLoaded(bank);
    const bool read = ReadRunFile(BankPath(bank), Bank(bank).size, [this, bank] { return LoadBank(bank); },
                                  bankLength_.at(at));
    // A loader's failure may unload the bank; it stays loaded for the next run.
    SetBankLoaded(bank, loaded);
    if (read) ShowFileLength(bank, BankLength(bank));
    return read;
}

bool McuIspUnit::ReadRunWriterFile(WriterFile file) {
    uint32_t length = 0;
    // The limit UINT32_MAX means ReadRunFile never rejects on length; the 16 KB writer limit is
    // checked afterwards, so it gets its own message.
    if (!ReadRunFile(WriterPath(file), UINT32_MAX, [&] { return length = LoadWriter(file); }, length)) return false;
    if (length <= firmware::kWriterFileLimit) return true;
    ShowRunFileFault(kWriterFileTooLong, WriterPath(file));
    return false;
}

McuIspUnit::FileRead McuIspUnit::ReadBankFile(const std::string& path, uint32_t rawLimit, bool countPast,
                                              uint32_t& length, bool byDialogOnly) {
    // The path's kind letter becomes the dialog's choice once the file opens.
    int filter = openFilter_;
    // Example: "a.HEX" lowers 'H' to 'h', giving filter 1, and "a.bin" gives 2. Any other letter
    // keeps the dialog's filter, and anything but 2 is read as HEX.
    if (!byDialogOnly && path.size() >= 3) {
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - 3])));
        if (kind == 'h') filter = 1;
        if (kind == 'b') filter = 2;
    }
    const bool hex = filter != 2;
    // The key holds the read mode, plus the raw limit and countPast, so the same path read in
    // different ways is kept separately.
    const std::string key = (hex ? "hex " : "raw " + std::to_string(rawLimit) + (countPast ? "+ " : " ")) + path;
    const bool kept = TakeRunRead(key, length);
    if (!kept) lastRead_ = ReadBankFileFromDisk(path, hex, rawLimit, countPast, length);
    // The filter is stored once the file opens, even when the HEX reader refused it, and only
    // Loaded reads are kept.
    if (lastRead_ == FileRead::CannotOpen) return lastRead_;
    openFilter_ = filter;
    if (!kept && lastRead_ == FileRead::Loaded) KeepRunRead(key, length);
    return lastRead_;
}

McuIspUnit::FileRead McuIspUnit::ReadBankFileFromDisk(const std::string& path, bool hex, uint32_t rawLimit,
                                                      bool countPast, uint32_t& length) {
    // The reason is cleared first, so a read that opens leaves no stale reason for
    // WithUnreadReason.
    lastReadError_.clear();
    const auto bytes = ReadFirmwareFile(path, &lastReadError_);
    if (!bytes) return FileRead::CannotOpen;
    if (hex) {
        std::istringstream in(*bytes);
        const auto result = firmware::LoadIntelHex(in, BankImage(), length);
        if (result.code != 0) {
            ShowMessage(firmware::HexErrorMessage(result, path));
            return FileRead::Refused;
        }
        return FileRead::Loaded;
    }
    auto& image = BankImage();
    uint32_t stored = static_cast<uint32_t>(std::min<size_t>(bytes->size(), rawLimit));
    std::copy_n(bytes->begin(), stored, image.Data.begin());
    // With countPast, a 70000-byte file under a 65536 limit stores 65536 bytes but reports 65537,
    // so the caller sees it is too long without storing the extra byte.
    if (countPast && bytes->size() > rawLimit) ++stored;
    image.Length = stored;
    length = stored;
    return FileRead::Loaded;
}

bool McuIspUnit::LoadWriterFile(WriterFile file) {
    // Writer files are always Intel HEX.
    const std::string& path = WriterPath(file);
    const std::string key = "hex " + path;
    uint32_t length = 0;
    if (!TakeRunRead(key, length)) {
        // rawLimit 0 plays no part, because the read is always HEX.
        lastRead_ = ReadBankFileFromDisk(path, true, 0, false, length);
        if (lastRead_ == FileRead::CannotOpen) ShowMessage(CannotOpenText());
        if (lastRead_ != FileRead::Loaded) return false;
        KeepRunRead(key, length);
    }
    // Sets TrueSize but not promLength_, which bank loads alone set.
    writerLength_[FileIndex(file)] = length;
    trueSize_ = length;
    return true;
}

uint32_t McuIspUnit::ExtendTrueSize(uint32_t bankLength, const std::string& sizeError) {
    const ExtendSize decided = DecideExtendSize(bankLength, choices_);
    if (decided.tooSmall) ShowMessage(sizeError);
    // Only a moved combo updates the choices and shown_. storeExtendSize stays set until TakeShown
    // clears it.
    if (decided.sizeIndex) {
        choices_.extendSizeIndex = *decided.sizeIndex;
        choices_.extendSizeText = std::to_string(*decided.sizeIndex + 1);
        shown_.extendSizeIndex = *decided.sizeIndex;
        shown_.storeExtendSize = shown_.storeExtendSize || decided.tooSmall;
    }
    // Always stored, so a "Mass Erase" load leaves page-erase 0 and 0 KB.
    SetExtendErase(decided.pageErase, decided.kilobytes);
    return decided.trueSize;
}

void McuIspUnit::ShowFileLength(int bank, uint32_t length) {
    shown_.fileLength.at(static_cast<size_t>(bank)) = std::to_string(length);
}

void McuIspUnit::ShowPromLength(int bank, uint32_t length) {
    shown_.promLength.at(static_cast<size_t>(bank)) = std::to_string(length);
}

void McuIspUnit::ShowBankSum(int bank, uint16_t sum) {
    // The sum goes into the box in HexText's four-digit form.
    shown_.sum.at(static_cast<size_t>(bank)) = platform::HexText(sum, 4);
}

void McuIspUnit::ClearWriterImages() {
    WriterImageA.Clear();
    WriterImageB.Clear();
}

bool McuIspUnit::FillWriterImage(WriterFill fill, uint32_t length) {
    switch (fill) {
        case WriterFill::File1:
        case WriterFill::File2:
            // File 2 goes into image B and file 1 into image A. A file the fill rejects leaves
            // both images as they were and shows the 16 KB message.
            if (!firmware::FillWriterFile(fill == WriterFill::File2 ? WriterImageB : WriterImageA, BankImage(),
                                          length)) {
                ShowMessage(kWriterFileTooLong);
                return false;
            }
            return true;
        case WriterFill::TargetBank:
            // The bank fills write into both images at once and cannot fail.
            firmware::FillWriterBank(WriterImageA, WriterImageB, BankImage(), firmware::WriterPiece::TargetBank);
            return true;
        case WriterFill::ExtendBank:
            firmware::FillWriterBank(WriterImageA, WriterImageB, BankImage(), firmware::WriterPiece::ExtendBank);
            return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

}  // namespace vex
