#include "flashwriter/Tongxun7310.h"

#include <algorithm>
#include <cstdio>

#include "flashwriter/FlashPen.h"
#include "flashwriter/HexText.h"
#include "isp/image/Checksums.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace flashwriter {

namespace {

constexpr uint8_t kSelect = 0x90;
constexpr uint8_t kLinkScratch = 0x36;
constexpr uint8_t kPageAddress = 0x92;
constexpr uint8_t kRangeEnd = 0xA0;
constexpr uint8_t kEngine = 0xA2;
constexpr uint8_t kResult = 0xA3;
constexpr uint8_t kBank1 = 0x40;
constexpr uint8_t kBank2 = 0x60;
constexpr uint8_t kMassErase = 0xC0;
constexpr int kKsxPageSize = 256;
constexpr int kHalfBitsBeforePageAck = 3;

std::string HexUpper(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// The integer nearest to num / den, a tie to the even one.
int RoundHalfEven(int num, int den) {
    int q = num / den;
    const int twice = 2 * (num % den);
    if (twice > den || (twice == den && q % 2 != 0)) ++q;
    return q;
}

}  // namespace

Tongxun7310::Tongxun7310(FlashPen& pen, probe::IicPort& port, probe::Iic& timing, KsxStatusBox& status)
    : pen_(pen), status_(status), master_(port, timing, kBufferEntries) {}

bool Tongxun7310::PageAckClock() {
    probe::IicPort& port = master_.Port();
    probe::Iic& timing = master_.Timing();
    timing.Delay();
    port.SCL_L();
    timing.Delay();
    port.SDA_H();
    timing.Delay();
    port.SCL_H();
    for (int i = 0; i < kHalfBitsBeforePageAck; ++i) timing.Delay();
    return port.SDA_IsLow();
}

uint16_t Tongxun7310::IicWritePage(int count, int flags) {
    const auto& record = pen_.KsxPageTable.Records[static_cast<size_t>(std::clamp(pen_.KsxPage, 0, 255))];
    if (count < 0 || static_cast<size_t>(count) > record.size()) return 1;
    probe::IicPort& port = master_.Port();
    probe::Iic& timing = master_.Timing();
    if (flags & 1) {
        timing.Delay();
        port.SDA_L();
        timing.Delay();
        port.SCL_L();
    }
    uint16_t result = 0;
    for (int i = 0; i < count; ++i) {
        master_.SendByte(record[static_cast<size_t>(i)]);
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
    return result;
}

void Tongxun7310::Write(uint8_t reg, uint8_t value) {
    auto& buf = WriteBuf();
    buf[0] = kControlSlave;
    buf[1] = reg;
    buf[2] = value;
    IicWrite(3, 3);
}

void Tongxun7310::AddressWrite(uint8_t reg, uint8_t page, uint8_t offset) {
    auto& buf = WriteBuf();
    buf[0] = kAddressSlave;
    buf[1] = reg;
    buf[2] = page;
    buf[3] = offset;
    IicWrite(4, 3);
}

std::optional<uint8_t> Tongxun7310::Read(uint8_t reg) {
    if (IicRead(kControlSlave, reg, 1) != 0) return std::nullopt;
    return static_cast<uint8_t>(ReadBuf()[0]);
}

bool Tongxun7310::PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd) {
    auto value = Read(reg);
    for (int rereads = 0; !value || (*value & mask) != 0;) {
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

void Tongxun7310::LinkError() {
    status_.SetText(status_.Text() + kLinkError);
    status_.TurnRed();
    status_.Repaint();
}

int32_t Tongxun7310::LastAddress() const { return std::clamp<int32_t>(pen_.KsxLastAddress, 0, 0xFFFF); }

void Tongxun7310::BuildPageTable(int32_t highest) {
    if (highest < 0) {
        for (auto& record : pen_.KsxPageTable.Records) {
            record.fill(0xFF);
            record[0] = record[1] = kControlSlave;
        }
        return;
    }
    firmware::BuildPages(pen_.KsxImageBuf, static_cast<uint32_t>(highest), kControlSlave, kControlSlave,
                         pen_.KsxPageTable);
}

bool Tongxun7310::LinkCheck() {
    Write(kSelect, kBank1);
    Write(kLinkScratch, 0x00);
    const auto value = Read(kSelect);
    return value && *value == kBank1;
}

bool Tongxun7310::EraseFlash() {
    Write(kSelect, kMassErase);
    if (!PollClear(kSelect, 0x80, kPollRereads)) {
        LinkError();
        return false;
    }
    Append(std::string("Erase MCU OK.") + kLineBreak);
    return true;
}

bool Tongxun7310::WaitBitsClear(uint8_t reg, uint8_t mask) { return PollClear(reg, mask, kPageBusyRereads); }

bool Tongxun7310::ProgramBank(int bank) {
    const std::string base = status_.Text();
    const std::string prefix = bank == 0 ? "Program BANK 1  " : "Program BANK 2  ";
    Write(kSelect, bank == 0 ? kBank1 : kBank2);
    const int pages = LastAddress() / kKsxPageSize + 1;
    for (int page = 0; page < pages; ++page) {
        pen_.KsxPage = page;
        AddressWrite(kPageAddress, static_cast<uint8_t>(page), 0x00);
        IicWritePage(firmware::kRecordSize, 3);
        const int percent = std::min(100, RoundHalfEven(page * 100, pages) + 1);
        status_.SetText(base + prefix + BasicStr(percent) + " %");
        status_.Repaint();
        if (!WaitBitsClear(kSelect, 0x10)) {
            LinkError();
            return false;
        }
    }
    status_.SetText(base + prefix + BasicStr(100) + " %" + kLineBreak);
    status_.Repaint();
    return true;
}

int Tongxun7310::CalcCrc() {
    const int crc = firmware::CalcCrc8(pen_.KsxPageTable, static_cast<uint32_t>(LastAddress()) + 1);
    Append("Calculate CRC   0x" + HexUpper(crc) + kLineBreak);
    return crc;
}

int Tongxun7310::ReadCrc(int bank) {
    const int32_t last = LastAddress();
    Write(kSelect, bank == 0 ? kBank1 : kBank2);
    AddressWrite(kPageAddress, 0, 0);
    AddressWrite(kRangeEnd, static_cast<uint8_t>(last / kKsxPageSize), static_cast<uint8_t>(last % kKsxPageSize));
    if (!PollClear(kSelect, 0x08, kPollRereads)) {
        LinkError();
        return -1;
    }
    Write(kEngine, 0x80);
    if (!PollClear(kEngine, 0x80, kPollRereads, 0x40)) {
        LinkError();
        return -1;
    }
    const auto crc = Read(kResult);
    if (!crc) {
        LinkError();
        return -1;
    }
    Append("Read CRC         0x" + HexUpper(*crc) + kLineBreak);
    return *crc;
}

void Tongxun7310::LeaveIsp() { Write(kSelect, 0x00); }

void Tongxun7310::SumBank(int bank) {
    pen_.KsxBankSum = firmware::ByteSum16(bank == 1 ? pen_.KsxBank1Buf : pen_.KsxBank2Buf, firmware::kBankSize);
}

}  // namespace flashwriter
