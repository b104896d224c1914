/*
 * Models the KSX7310/7320 ISP engine on top of IspChip. The control slave passes every stored byte
 * to ControlWritten and every read to ControlRead; data-port pages arrive at PageReceived and
 * address-slave writes at AddressWritten. The select register enters and leaves ISP mode, starts
 * mass and page erases, and picks the bank that pages and the engine use. Busy counters started by
 * those actions show in the read-back bits and tick on each poll's first read. Writer mode,
 * entered by a two-byte key, sends address writes and pages to two separate writer banks.
 */
#include "board/McuIspEngine.h"

#include <algorithm>

#include "board/FlashCheckCodes.h"

namespace board {

namespace {
constexpr uint8_t kRangeStart = 0x92;
constexpr uint8_t kRangeEnd = 0xA0;
constexpr uint8_t kResult = 0xA3;
constexpr uint32_t kMcuErasePage = 1024;
}  // namespace

// The 7310 has 65536 + 32768 = 98304 bytes, the 7320 2 * 65536 + 32768 = 163840, with the extend
// bank right after the 64 KB banks.
McuIspEngine::McuIspEngine(Flavour flavour)
    : IspChip(flavour == Flavour::Ksx7310 ? 65536 + kExtendSize : 2 * 65536 + kExtendSize), flavour_(flavour) {}

uint32_t McuIspEngine::BankBase(int bank) const { return static_cast<uint32_t>(bank) * 65536; }

uint32_t McuIspEngine::BankSize(int bank) const { return bank == ExtendBank() ? kExtendSize : 65536; }

std::optional<int> McuIspEngine::SelectedBank() const {
    switch (Select()) {
        case 0x40: return 0;
        // Select 0x42 gives no bank, so it serves page erase only.
        case 0x44: return flavour_ == Flavour::Ksx7320 ? std::optional(1) : std::nullopt;
        case 0x60: return ExtendBank();
        default: return std::nullopt;
    }
}

void McuIspEngine::ControlWritten(uint8_t reg, uint8_t value) {
    switch (reg) {
        case kSelect:
            // A refused mass erase puts back select_, undoing the slave's store, and skips Enter
            // and Leave.
            if ((value & 0x80) && refuseMassErase_) {
                Regs()[kSelect] = select_;
                break;
            }
            if (value & 0x80) {
                // Mass erase: the command bit is not kept.
                Regs()[kSelect] = value & 0x7F;
                if (IspSelected()) {
                    Flash().EraseAll();
                    massEraseBusy.Start();
                }
            }
            // Enter does nothing when already in ISP mode, so rewriting 0x40 neither counts
            // another entry nor relatches the 7310 sums.
            if (IspSelected()) Enter();
            else Leave();
            select_ = Regs()[kSelect];
            break;
        case kPageErase:
            Regs()[kPageErase] = value & 0x7F;
            if (IspSelected() && (value & 0x80)) ErasePage(value & 0x7F);
            break;
        case kEngine:
            // The engine register stores 0; ControlRead reports its state from engineBusy.
            Regs()[kEngine] = 0;
            if (IspSelected()) RunEngine(value);
            break;
        case kWriterKey:
        case kWriterKey + 1:
            KeyByte(reg, value);
            // Returning skips the reset of keyFirstMatched_ below, which would otherwise undo the
            // first key byte's match.
            return;
        case 0x36:
        case 0x39:
        case 0xA0:
        case 0xA1:
            recorded_.emplace_back(reg, value);
            if (reg == 0x39 && value == 0x02 && flavour_ == Flavour::Ksx7320) {
                Regs()[kSelect] = 0x00;
                select_ = 0x00;
                Leave();
            }
            break;
        case 0xEE:
            // The MCU's reset ends ISP mode with the direct modes.
            if (!InIspMode()) Leave();
            break;
        default:
            break;
    }
    // Any other control write between the two key bytes breaks the key sequence.
    keyFirstMatched_ = false;
}

bool McuIspEngine::AcceptsControlByte(uint8_t reg, uint8_t value) const {
    if (reg == kSelect && (value & 0x80) && refuseMassErase_) return false;
    if (reg == kWriterKey) return flavour_ == Flavour::Ksx7310 && writerKey_ && value == (*writerKey_)[0];
    // keyFirstMatched_ is only set after a byte matched a set key, so writerKey_ holds a value
    // here.
    if (reg == kWriterKey + 1 && keyFirstMatched_) return value == (*writerKey_)[1];
    return true;
}

void McuIspEngine::KeyByte(uint8_t reg, uint8_t value) {
    if (reg == kWriterKey) {
        keyFirstMatched_ = AcceptsControlByte(reg, value);
        return;
    }
    // The second key byte counts only right after a matching first one.
    if (keyFirstMatched_ && AcceptsControlByte(reg, value)) writerMode_ = true;
    keyFirstMatched_ = false;
}

void McuIspEngine::WriterAddress(uint8_t reg, uint8_t value) {
    switch (reg) {
        case 0x68:
            // Any value other than 0x00 disarms the erase.
            eraseArmed_ = value == 0x00;
            break;
        case 0xA0:
        case 0xA1:
            // 0xA0 picks writer bank 0 (A), 0xA1 bank 1 (B).
            writerPage_ = std::pair(reg - 0xA0, value);
            break;
        case 0x48:
            if (value == 0x00) {
                writerMode_ = false;
                eraseArmed_ = false;
                writerErased_ = false;
                writerPage_.reset();
            }
            break;
        default:
            break;
    }
}

void McuIspEngine::WriterPage(const std::vector<uint8_t>& page) {
    // The erase also disarms, so another erase needs A:0x68 <- 0x00 again.
    if (page.size() == 1 && page[0] == 0x00 && eraseArmed_) {
        for (auto& bank : writerBanks_) bank.EraseAll();
        eraseArmed_ = false;
        writerErased_ = true;
        return;
    }
    // Each page needs its own A:0xA0/0xA1 write, because the choice is cleared after programming;
    // page 3 of B fills bank 1 bytes 768 to 1023.
    if (page.size() != 256 || !writerErased_ || !writerPage_) return;
    const auto [bank, number] = *writerPage_;
    for (uint32_t i = 0; i < page.size(); ++i) writerBanks_[bank].Program(number * 256u + i, page[i]);
    writerPage_.reset();
    ++pagesProgrammed_;
}

void McuIspEngine::Enter() {
    if (inIsp_) return;
    inIsp_ = true;
    ++entries_;
    if (flavour_ == Flavour::Ksx7310) {
        // The 7310 sums are taken only on entry, so later flash changes show after leaving and
        // entering again; the extend length is clipped to 32 KB.
        const auto bank0 = Flash().Read(BankBase(0), 65536);
        sumBank0_ = FlashByteSum(bank0.data(), bank0.size());
        const auto extend = Flash().Read(BankBase(1), std::min(extendSumLength_, kExtendSize));
        sumExtend_ = FlashByteSum(extend.data(), extend.size());
    }
}

void McuIspEngine::Leave() { inIsp_ = false; }

uint8_t McuIspEngine::ControlRead(uint8_t reg, bool first) {
    uint8_t value = Regs()[reg];
    switch (reg) {
        case kSelect:
            value = selectReadBack_.value_or(Regs()[kSelect]);
            // Busy bits are ORed onto the select or onto the set read-back value.
            if (massEraseBusy.Busy()) value |= 0x80;
            if (pageBusy.Busy()) value |= 0x10;
            if (rangeBusy.Busy()) value |= 0x08;
            // Ticking only on a transaction's first read makes a multi-byte read count as one
            // poll.
            if (first) {
                massEraseBusy.Tick();
                pageBusy.Tick();
                rangeBusy.Tick();
            }
            break;
        case kPageErase:
            if (pageEraseBusy.Busy()) value |= 0x80;
            if (first) pageEraseBusy.Tick();
            break;
        case kEngine:
            value = engineBusy.Busy() ? 0x80 : 0x00;
            if (first) engineBusy.Tick();
            break;
        case kResult:
            value = static_cast<uint8_t>(result_);
            break;
        case kResult + 1:
            value = static_cast<uint8_t>(result_ >> 8);
            break;
        default:
            break;
    }
    // On the 7310 the latched sums replace whatever is stored at these four registers, high byte
    // at the lower register.
    if (flavour_ == Flavour::Ksx7310) {
        if (reg == 0xA0) value = static_cast<uint8_t>(sumBank0_ >> 8);
        if (reg == 0xA1) value = static_cast<uint8_t>(sumBank0_);
        if (reg == 0x92) value = static_cast<uint8_t>(sumExtend_ >> 8);
        if (reg == 0x93) value = static_cast<uint8_t>(sumExtend_);
    }
    return value;
}

void McuIspEngine::AddressWritten(uint8_t reg) {
    if (writerMode_) WriterAddress(reg, AddressSlave().Registers()[reg]);
    // Writing either end byte starts rangeBusy, even outside ISP and writer mode.
    if (reg == kRangeEnd || reg == kRangeEnd + 1) rangeBusy.Start();
}

void McuIspEngine::PageReceived(const std::vector<uint8_t>& page) {
    if (writerMode_) {
        WriterPage(page);
        return;
    }
    const auto bank = SelectedBank();
    if (!bank) return;
    // Only A:0x92 sets the page: 0x12 gives offset 0x1200 = 4608; a page beyond the bank is
    // dropped without starting pageBusy.
    const uint32_t offset = AddressSlave().Registers()[kRangeStart] * 256u;
    if (offset >= BankSize(*bank)) return;
    pageBusy.Start();
    ProgramBytes(*bank, BankBase(*bank), offset, page);
}

void McuIspEngine::ErasePage(uint8_t page) {
    uint32_t address = 0;
    if (flavour_ == Flavour::Ksx7310 && Select() == 0x40 && page < 96) {
        // Page 70 on the 7310 gives 71680, inside the extend bank that starts at page 64.
        address = page * kMcuErasePage;  // bank 0, then the extend bank right after it
    } else if (flavour_ == Flavour::Ksx7320 && Select() == 0x40 && page < 128) {
        address = page * kMcuErasePage;  // banks 0 and 1
    } else if (flavour_ == Flavour::Ksx7320 && Select() == 0x42 && page < 32) {
        // Page 5 gives 131072 + 5120 = 136192.
        address = BankBase(2) + page * kMcuErasePage;
    } else {
        return;
    }
    Flash().Erase(address, kMcuErasePage);
    pageEraseBusy.Start();
}

void McuIspEngine::RunEngine(uint8_t command) {
    std::optional<int> bank = SelectedBank();
    bool crc = false;
    if (flavour_ == Flavour::Ksx7310) {
        if (command != 0x80) return;
        crc = true;
    } else {
        if ((command & 0xCF) != 0x80) return;  // 0x80, 0x90, 0xA0, 0xB0
        crc = (command & 0x20) != 0;
        // Bit 4 forces bank 1; otherwise a 0x44 select's bank 1 becomes bank 0, so 0xB0 is CRC-16
        // over bank 1 and 0xA0 under 0x44 is CRC-16 over bank 0.
        if (command & 0x10) bank = 1;
        else if (bank == 1) bank = 0;
    }
    if (!bank) return;
    const uint32_t start = AddressSlave().Value(kRangeStart, 2);
    // The end is clipped to the bank's last byte, and a start past the end sums no bytes; start
    // 0x0100 and end 0x01FF cover 256 bytes.
    const uint32_t end = std::min(AddressSlave().Value(kRangeEnd, 2), BankSize(*bank) - 1);
    const auto bytes =
        start <= end ? Flash().Read(BankBase(*bank) + start, end - start + 1) : std::vector<uint8_t>{};
    if (flavour_ == Flavour::Ksx7310) result_ = FlashCrc8(bytes.data(), bytes.size());
    else if (crc) result_ = FlashCrc16(bytes.data(), bytes.size());
    else result_ = FlashWordSum(bytes.data(), bytes.size());
    engineBusy.Start();
}

}  // namespace board
