/*
 * Talks to the KSX7310 MCU's ISP registers through an I2C master. Register writes, reads and page
 * addresses go to the chip row's control and address slaves, and records of the page table go out
 * through IicWritePage. The procedures erase the flash, program each bank page by page with a
 * progress line, and compare a computed CRC-8 with the one the chip's engine reports, appending
 * each outcome to the status box. Write on the control register keeps KsxIspActive and
 * KsxIspUnknown in step with what was, or may have been, switched.
 */
#include "flashwriter/Tongxun7310.h"

#include <algorithm>

#include "flashwriter/FlashPen.h"
#include "flashwriter/HexText.h"
#include "isp/image/Checksums.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "platform/AsciiText.h"

namespace flashwriter {

namespace {

using namespace vex::mcu_isp;
constexpr int kKsxPageSize = 256;
// The number of half-bit delays SCL stays high before a page byte's acknowledge is sampled.
constexpr int kHalfBitsBeforePageAck = 3;

std::string HexUpper(int value) { return platform::HexText(static_cast<unsigned>(value)); }

// The integer nearest to num / den, a tie to the even one.
int RoundHalfEven(int num, int den) {
    // Example: 7 / 2 gives q 3 and twice 2, equal to den with q odd, so the result is 4; 5 / 2
    // stays 2.
    int q = num / den;
    const int twice = 2 * (num % den);
    if (twice > den || (twice == den && q % 2 != 0)) ++q;
    return q;
}

}  // namespace

Tongxun7310::Tongxun7310(FlashPen& pen, probe::IicPort& port, probe::Iic& timing, KsxStatusBox& status)
    : chip_(firmware::McuIspChipRowOf(firmware::McuChip::Ksx7310)),
      pen_(pen), status_(status), master_(port, timing, kBufferEntries) {}

bool Tongxun7310::PageAckClock() {
    probe::IicPort& port = master_.Port();
    probe::Iic& timing = master_.Timing();
    timing.Delay();
    // SCL goes low, SDA is released, then SCL goes high for the ninth clock, during which an
    // acknowledging slave holds SDA low. SCL is left high.
    port.SCL_L();
    timing.Delay();
    port.SDA_H();
    timing.Delay();
    port.SCL_H();
    for (int i = 0; i < kHalfBitsBeforePageAck; ++i) timing.Delay();
    return port.SDA_IsLow();
}

uint16_t Tongxun7310::IicWritePage(int count, int flags) {
    const probe::IicPort::Operation operation(master_.Port());
    // KsxPage, clamped to 0 to 255, picks the record; a count larger than the record returns 1
    // before any bit is sent.
    const auto& record = pen_.KsxPageTable.Records[static_cast<size_t>(std::clamp(pen_.KsxPage, 0, 255))];
    if (count < 0 || static_cast<size_t>(count) > record.size()) return 1;
    probe::IicPort& port = master_.Port();
    probe::Iic& timing = master_.Timing();
    const uint32_t failedBefore = port.FailedReads();
    // Bit 0 of flags makes SDA fall and then SCL fall, which is a START when SCL was high.
    if (flags & 1) {
        timing.Delay();
        port.SDA_L();
        timing.Delay();
        port.SCL_L();
    }
    uint16_t result = 0;
    for (int i = 0; i < count; ++i) {
        master_.SendByte(record[static_cast<size_t>(i)]);
        // Each byte's acknowledge replaces result, so the value returned reflects the last byte
        // sent.
        result = PageAckClock() ? 0 : 1;
    }
    timing.LongDelay();
    if (flags & 2) {
        timing.Delay();
        port.SCL_L();
        timing.Delay();
        port.SDA_L();
        // A slave still holding SDA gets no STOP, as in the register write.
        if (port.SDA_IsLow()) {
            timing.Delay();
            port.SCL_H();
            timing.Delay();
            port.SDA_H();
        }
    }
    // The result is also 1 when a port read failed during the page, since its acknowledges are
    // then unknown.
    return port.FailedReads() == failedBefore ? result : 1;
}

bool Tongxun7310::Write(uint8_t reg, uint8_t value) {
    auto& buf = WriteBuf();
    buf[0] = chip_.slaves.control;
    buf[1] = reg;
    buf[2] = value;
    const uint32_t failedBefore = master_.Port().FailedReads();
    const bool delivered = master_.Delivered(IicWrite(3, 3));
    // Not sent at all: the MCU is as it was.
    if (reg != kControl || Refused()) return delivered;
    if (delivered) {
        pen_.KsxIspActive = value != kLeaveIsp;
        pen_.KsxIspUnknown = false;
    } else if (master_.Port().FailedReads() != failedBefore && (value == kLeaveIsp) == pen_.KsxIspActive) {
        // Its acknowledge not read, the switch may have been taken: a
        // select out of ISP mode, or the leave.
        pen_.KsxIspActive = true;
        pen_.KsxIspUnknown = true;
    }
    return delivered;
}

bool Tongxun7310::AddressWrite(uint8_t reg, uint8_t page, uint8_t offset) {
    auto& buf = WriteBuf();
    buf[0] = chip_.slaves.address;
    buf[1] = reg;
    buf[2] = page;
    buf[3] = offset;
    return master_.Delivered(IicWrite(4, 3));
}

std::optional<uint8_t> Tongxun7310::Read(uint8_t reg) {
    // Any nonzero result of IicRead counts as a failed read.
    if (IicRead(chip_.slaves.control, reg, 1) != 0) return std::nullopt;
    return static_cast<uint8_t>(ReadBuf()[0]);
}

bool Tongxun7310::PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    auto value = Read(reg);
    // A read that failed counts as busy. The loop returns true once the mask bits read clear or a
    // reread shows an earlyEnd bit. It returns false once bound rereads are used up or the port's
    // claim is refused.
    for (int rereads = 0; !value || (*value & mask) != 0;) {
        if (Refused()) return false;
        value = Read(reg);
        if (++rereads >= bound) return false;
        if (value && (*value & earlyEnd) != 0) return true;
    }
    return true;
}

void Tongxun7310::Append(const std::string& text) {
    status_.SetText(status_.Text() + text);
    status_.Repaint();
}

bool Tongxun7310::Refused() { return master_.Port().OperationRefused(); }

void Tongxun7310::LinkError() {
    // A step the port's claim kept from being sent is told by the port alone.
    if (Refused()) return;
    status_.SetText(status_.Text() + kLinkError);
    status_.TurnRed();
    status_.Repaint();
}

// Clamped to 0 to 0xFFFF, so page counts and the CRC length stay within 0x10000 bytes.
int32_t Tongxun7310::LastAddress() const { return std::clamp<int32_t>(pen_.KsxLastAddress, 0, 0xFFFF); }

void Tongxun7310::BuildPageTable(int32_t highest) {
    // A negative highest builds blank pages: every record is 0xFF after its two header bytes, the
    // control slave and kPageDataPort.
    if (highest < 0) {
        for (auto& record : pen_.KsxPageTable.Records) {
            record.fill(0xFF);
            record[0] = chip_.slaves.control;
            record[1] = kPageDataPort;
        }
        return;
    }
    firmware::BuildPages(pen_.KsxImageBuf, static_cast<uint32_t>(highest), chip_.slaves.control, kPageDataPort,
                         pen_.KsxPageTable);
}

bool Tongxun7310::LinkCheck() {
    if (!Write(kControl, kSelectBank0) || !Write(kLinkCheckClear, 0x00)) return false;
    // The control register must read back the bank 0 select just written; a failed read gives
    // false.
    const auto value = Read(kControl);
    return value && *value == kSelectBank0;
}

bool Tongxun7310::EraseFlash() {
    // An erase command not taken would pass the poll on a flash never erased.
    if (!Write(kControl, kMassErase) || !PollClear(kControl, kMassEraseBusy, chip_.pollRereads)) {
        LinkError();
        return false;
    }
    Append(std::string("Erase MCU OK.") + kLineBreak);
    return true;
}

bool Tongxun7310::WaitBitsClear(uint8_t reg, uint8_t mask) { return PollClear(reg, mask, chip_.pageBusyRereads); }

bool Tongxun7310::ProgramBank(int bank) {
    // The text before this bank is kept, so each page rewrites only this bank's progress after it.
    const std::string base = status_.Text();
    // Bank 0 is shown as BANK 1 and any other value as BANK 2, matching banks index 0 or 1.
    const std::string prefix = bank == 0 ? "Program BANK 1  " : "Program BANK 2  ";
    if (!Write(kControl, chip_.banks[bank == 0 ? 0 : 1].select)) {
        LinkError();
        return false;
    }
    // Example: a last address of 4660 (0x1234) gives 4660 / 256 = 18, so 19 pages.
    const int pages = LastAddress() / kKsxPageSize + 1;
    for (int page = 0; page < pages; ++page) {
        pen_.KsxPage = page;
        // A page address not taken would put the page where the last one
        // ended: no page goes out after it.
        if (!AddressWrite(kPageAddress, static_cast<uint8_t>(page), 0x00) ||
            IicWritePage(firmware::kRecordSize, 3) != 0) {
            LinkError();
            return false;
        }
        // Page 0 shows 1 %. With 19 pages, page 18 gives 1800 / 19 rounded to 95, plus 1, so 96 %;
        // the final line shows 100.
        const int percent = std::min(100, RoundHalfEven(page * 100, pages) + 1);
        status_.SetText(base + prefix + platform::SignPlaceText(percent) + " %");
        status_.Repaint();
        // The page's busy bit is waited on after the progress is shown; a timeout ends the bank.
        if (!WaitBitsClear(kControl, kPageProgramBusy)) {
            LinkError();
            return false;
        }
    }
    status_.SetText(base + prefix + platform::SignPlaceText(100) + " %" + kLineBreak);
    status_.Repaint();
    return true;
}

int Tongxun7310::CalcCrc() {
    // The CRC-8 covers LastAddress + 1 bytes of the page table, the same span ReadCrc asks the
    // chip for.
    const int crc = firmware::CalcCrc8(pen_.KsxPageTable, static_cast<uint32_t>(LastAddress()) + 1);
    Append("Calculate CRC   0x" + HexUpper(crc) + kLineBreak);
    return crc;
}

int Tongxun7310::ReadCrc(int bank) {
    const int32_t last = LastAddress();
    // The range end is the page and offset of the last address: 4660 gives page 18, offset 52.
    const auto lastPage = static_cast<uint8_t>(last / kKsxPageSize);
    const auto lastOffset = static_cast<uint8_t>(last % kKsxPageSize);
    if (!Write(kControl, chip_.banks[bank == 0 ? 0 : 1].select) || !AddressWrite(kPageAddress, 0, 0) ||
        !AddressWrite(kRangeEnd, lastPage, lastOffset) || !PollClear(kControl, kRangeBusy, chip_.pollRereads)) {
        LinkError();
        return -1;
    }
    // The engine poll ends early when the done bit shows, even if the busy bit still reads set.
    if (!Write(kEngine, chip_.banks[bank == 0 ? 0 : 1].crcCommand) ||
        !PollClear(kEngine, kEngineBusy, chip_.pollRereads, kEngineDone)) {
        LinkError();
        return -1;
    }
    const auto crc = Read(kResultLow);
    if (!crc) {
        LinkError();
        return -1;
    }
    Append("Read CRC         0x" + HexUpper(*crc) + kLineBreak);
    return *crc;
}

bool Tongxun7310::LeaveIsp() {
    if (Write(kControl, kLeaveIsp)) return true;
    LinkError();
    return false;
}

void Tongxun7310::SumBank(int bank) {
    // Bank 1 sums KsxBank1Buf and any other value sums KsxBank2Buf, over kBankSize bytes.
    pen_.KsxBankSum = firmware::ByteSum16(bank == 1 ? pen_.KsxBank1Buf : pen_.KsxBank2Buf, firmware::kBankSize);
}

}  // namespace flashwriter
