#pragma once
// The scaler's serial-flash programmer, driven over I2C: its control slave
// (0x94) takes the flash commands, the page data and the CRC engine, its
// address slave (0x96) the 24-bit start and end addresses. The operations
// below are the steps of a Serial Flash run: enter ISP mode with the flash
// unprotected, erase the chip or one bank, program a bank page by page,
// read the chip's CRC of a bank, and leave with the flash protected again.
//
// Two brands: 0 "P-flash" (page program 0x02) and 1 "SST" (auto-address
// increment 0xAF); the registers, command codes and opcodes are named in
// SerialFlashRegisters.h. Progress goes to the run log, link failures to it
// as notices for the "Err message" window; a register read that got no
// answer never counts as data, and an operation in which the link reports a
// write failed answers false. The busy waits of the flash commands give up
// silently at their bound, as the chip's own timing is no link failure.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "isp/chips/IspChips.h"
#include "isp/image/BankImage.h"

namespace platform {
class Clock;
}  // namespace platform

namespace vex {

class IspTransfer;
class IspLog;

class SerialFlashIsp {
public:
    SerialFlashIsp(IspTransfer& transfer, platform::Clock& clock, IspLog& log);

    // Taken by the window at the start of every run.
    int brand = 0;
    // The data length L of the bank worked on and its page records.
    uint32_t length = 0;
    const firmware::PageRecordTable* pages = nullptr;

    // True when the mode register reads back with ISP mode after the entry.
    bool IspEnter6690();
    // The start of an "Auto" run: the restart register's 0x06 restarts the
    // scaler's firmware, which takes the programmer out of ISP mode until
    // the next operation sets it again.
    bool IspStartAuto6690();
    // True when the chip erase finished (the flash's busy bit cleared in
    // time); logs "Chip Erase OK." or "Chip Erase FAIL.".
    bool IspEraseChip6690();
    // Erases the bank's 64 KB block twice, each with its "Block Erase OK."
    // line, then reads the bank's CRC as a link test. False with "MCU Erase
    // link error ..." when the test fails or a write failed (its line then
    // "Block Erase FAIL.", and nothing more is sent).
    bool IspEraseBlock6690(int bank);
    // Programs the bank's pages; false at the first page the programmer
    // never took or never finished (with its message) or a write that
    // failed. The progress line ends at 100 in any case.
    bool IspProgramBank6690(int bank);
    // The chip's CRC-8 over the covered length of L, or -1 when the engine
    // did not finish, a read got no answer or a write failed.
    int IspReadCrc6690(int bank);
    // Protects the flash again and leaves ISP mode; first sets ISP mode
    // again when nothing has since the restart, so the protection is taken
    // on every path. While the programmer does not answer (restarting), the
    // leave is tried again, a pause apart, up to the chip's bound. False when
    // it never went through: the flash may be unprotected.
    bool IspLeave6690();
    // Whether any write of this object reached the programmer: only then
    // may the flash's protection have changed.
    bool Reached() const { return reached_; }
    // A register of the control slave until all mask bits read 1 (Set) or 0
    // (Clear); false when they never did (or nothing answered).
    bool IspWaitBitsSet6690(uint8_t reg, uint8_t mask);
    bool IspWaitBitsClear6690(uint8_t reg, uint8_t mask);

    // "Program BANK " + bank (upper-case hex, no leading zero below 10,
    // two digits from 10) + " " + percent + " %".
    static std::string ProgressText(int bank, int percent);

private:
    std::optional<uint8_t> Read(uint8_t reg);
    // A write the link reports failed is noted in writeFailed_.
    void Write(uint8_t reg, uint8_t value);
    void WriteAddress(uint8_t reg, int bank, uint16_t offset);
    bool WaitBits(uint8_t reg, uint8_t mask, bool set);
    // Reads the mode register and writes it back with the ISP mode bit;
    // false when the read got no answer (nothing is written then).
    bool SetIspMode();
    // The command register until the flash's busy bit reads 0, at most
    // rereads re-reads, with pauseMs between them; false when it never did.
    bool WaitFlashIdle(int rereads, uint32_t pauseMs);
    // The first read of the command register, the chip's settle, then
    // back-to-back re-reads.
    void WaitFlashIdleAfterSettle();
    // The writes in order, each only while no write of the operation has
    // failed: a command whose set-up did not arrive is never run.
    void WriteInTurn(std::initializer_list<firmware::ControlWrite> writes);
    // One attempt of the leave; setModeFirst: ISP mode set first whatever
    // was last written. False at the first write or read that failed.
    bool LeaveOnce(bool setModeFirst);
    // The flash's status register written: the command code, the opcode,
    // the value, the code run.
    void StatusWrite(uint8_t code, uint8_t value);
    // The flash opcode sent with the command code, the code run.
    void FlashCommand(uint8_t code, uint8_t opcode);
    void UnprotectPFlash();
    void UnprotectSst();
    void BlockEraseCommand();

    const firmware::SerialFlashChipRow& chip_;
    IspTransfer& transfer_;
    platform::Clock& clock_;
    IspLog& log_;
    // Whether the last write of the mode register set ISP mode, with no
    // restart since.
    bool ispMode_ = false;
    // Whether a write failed since the operation began (each public
    // operation clears it first).
    bool writeFailed_ = false;
    bool reached_ = false;
};

}  // namespace vex
