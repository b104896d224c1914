#pragma once
// The KSX7310 ISP engine over the printer-port pins: the probe's
// register-level master with 21-entry buffers (KsxWriteBuf, KsxReadBuf), the
// page write that sends one 258-byte page record, the page table, and the
// ISP steps: link check, mass erase, programming a bank, the CRC-8 on the PC
// and on the MCU, leaving ISP mode, and the byte sum of a bank image.
//
// A register read that is not answered is no value: the link check fails on
// it and a poll counts it as busy. Every poll is bounded (the KSX7310's row
// of the ISP chip table gives the re-reads), each with "MCU link error" in red.
// So is every register or page write the MCU did not take (a byte not
// acknowledged, a port read that failed): the step ends there and sends
// nothing after it (no page after a page address that was lost).
//
// A select the MCU took puts it in ISP mode, and only a leave it took ends
// that: FlashPen::KsxIspActive follows both, and a switch whose acknowledge
// could not be read counts as one that may have been taken
// (FlashPen::KsxIspUnknown).
//
// A step whose claim of the port was refused (another program holds it)
// sent nothing: it fails without "MCU link error", changes no ISP state,
// and no poll goes on after it; the port's own notice tells the user.
//
// Progress goes to the writer window's status box, repainted after each line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "isp/chips/IspChips.h"
#include "probe/port/Iic2.h"

namespace flashwriter {

struct FlashPen;

class KsxStatusBox {
public:
    virtual ~KsxStatusBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void TurnRed() = 0;
    virtual void Repaint() = 0;
};

class Tongxun7310 {
public:
    static constexpr int kBufferEntries = 21;
    static constexpr const char* kLineBreak = "\r\n";
    static constexpr const char* kLinkError = "MCU link error";

    Tongxun7310(FlashPen& pen, probe::IicPort& port, probe::Iic& timing, KsxStatusBox& status);

    // KsxWriteBuf and KsxReadBuf.
    std::vector<uint16_t>& WriteBuf() { return master_.IicWriteBuf; }
    const std::vector<uint16_t>& ReadBuf() const { return master_.IicReadBuf; }

    static bool TestBit(int value, int n) { return probe::Iic2::TestBit(value, n); }
    uint16_t IicWrite(int count, int flags) { return master_.IicWrite(count, flags); }
    uint16_t IicRead(uint8_t slave, uint8_t subAddress, int count) {
        return master_.IicRead(slave, subAddress, count);
    }
    // Sends entries 0 to count - 1 of page record KsxPage: no lines raised
    // before the START, three half-bit delays before each acknowledge sample.
    // 1 when the last byte was not acknowledged or a port read failed.
    uint16_t IicWritePage(int count, int flags);

    // Every record [0x94, 0x94, 0xFF...], then KsxImageBuf 0 to highest.
    void BuildPageTable(int32_t highest);
    bool LinkCheck();
    // False (with "MCU link error") when the erase command was not taken or
    // the erase never ends.
    bool EraseFlash();
    // Bank 0 is the chip's bank 0 (named bank 1 here), any other its extend
    // bank (bank 2); pages 0 to
    // KsxLastAddress / 256. False when a write was not taken or a page never ends.
    bool ProgramBank(int bank);
    bool WaitBitsClear(uint8_t reg, uint8_t mask);
    int CalcCrc();
    // The MCU's CRC-8 over 0 to KsxLastAddress; -1 when a write was not
    // taken, a wait gave up or the result was not answered.
    int ReadCrc(int bank);
    // False (with "MCU link error") when the MCU did not take it.
    bool LeaveIsp();
    void SumBank(int bank);

private:
    // True when the write went through (probe::Iic2::Delivered).
    bool Write(uint8_t reg, uint8_t value);
    bool AddressWrite(uint8_t reg, uint8_t page, uint8_t offset);
    std::optional<uint8_t> Read(uint8_t reg);
    bool PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd = 0);
    bool PageAckClock();
    // The run's claim of the port was refused: nothing of it was sent.
    bool Refused();
    void Append(const std::string& text);
    void LinkError();
    int32_t LastAddress() const;

    const firmware::McuIspChipRow& chip_;
    FlashPen& pen_;
    KsxStatusBox& status_;
    probe::Iic2 master_;
};

}  // namespace flashwriter
