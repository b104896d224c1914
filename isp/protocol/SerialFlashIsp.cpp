/*
 * Drives the serial-flash programmer register by register through IspTransfer, turning each flash
 * operation into ordered control-slave writes, address-slave writes and polled reads. Every public
 * operation clears writeFailed_ first, and any failed write sets it, which stops later writes in
 * WriteInTurn and decides the operation's result. ispMode_ follows the mode and restart writes, so
 * the leave knows whether ISP mode must be set again. brand picks the P-flash or SST sequence, and
 * the public length and pages fields are read by the program and CRC steps, so the caller sets
 * them per bank beforehand.
 */
#include "isp/protocol/SerialFlashIsp.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "isp/chips/SerialFlashRegisters.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/IspTransfer.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {
// The programmer's registers, codes and the flash's opcodes.
namespace flash = serial_flash;
}  // namespace

SerialFlashIsp::SerialFlashIsp(IspTransfer& transfer, platform::Clock& clock, IspLog& log)
    : chip_(firmware::SerialFlashChip()), transfer_(transfer), clock_(clock), log_(log) {}

// Bank 5 at 40 percent gives "Program BANK 5 40 %", and bank 200 gives "C8" in place of the bank
// digits.
std::string SerialFlashIsp::ProgressText(int bank, int percent) {
    // One digit below 10, two from 10.
    return "Program BANK " + platform::HexText(static_cast<uint8_t>(bank), bank < 10 ? 1 : 2) + " " +
           std::to_string(percent) + " %";
}

std::optional<uint8_t> SerialFlashIsp::Read(uint8_t reg) { return transfer_.ReadRegister(chip_.slaves.control, reg); }

// reached_ is never cleared, so once any write has gone through it stays true for the object's
// life.
void SerialFlashIsp::Write(uint8_t reg, uint8_t value) {
    if (transfer_.WriteRegister(chip_.slaves.control, reg, value)) {
        reached_ = true;
    } else {
        writeFailed_ = true;
    }
    // ispMode_ is taken from the value written, whether or not the link accepted that write.
    if (reg == flash::kMode) ispMode_ = (value & flash::kIspModeBit) != 0;
    if (reg == flash::kRestart) ispMode_ = false;
}

void SerialFlashIsp::WriteAddress(uint8_t reg, int bank, uint16_t offset) {
    // Three bytes, bank first, then the offset high and low: bank 3 at offset 0xFFFF sends 03 FF
    // FF.
    const std::array<uint8_t, 3> address{static_cast<uint8_t>(bank), static_cast<uint8_t>(offset >> 8),
                                         static_cast<uint8_t>(offset)};
    if (!transfer_.WriteBytes(chip_.slaves.address, reg, address)) writeFailed_ = true;
}

// It leaves writeFailed_ as it is; its own write adds to it only through Write.
bool SerialFlashIsp::SetIspMode() {
    // A mode register that did not answer is not written back from a guess.
    const auto mode = Read(flash::kMode);
    if (mode) Write(flash::kMode, *mode | flash::kIspModeBit);
    return mode.has_value();
}

bool SerialFlashIsp::WaitFlashIdle(int rereads, uint32_t pauseMs) {
    auto idle = [this] {
        const auto value = Read(flash::kCommand);
        return value && (*value & flash::kFlashBusyBit) == 0;
    };
    // One read comes before any pause, so a flash that is already idle costs no sleep; in all, at
    // most rereads + 1 reads are made.
    if (idle()) return true;
    for (int n = 0; n < rereads; ++n) {
        if (pauseMs != 0) clock_.Sleep(pauseMs);
        if (idle()) return true;
    }
    return false;
}

// The settle sleep happens even when the first read already shows idle; the re-reads after it have
// no pauses, and the outcome is not returned.
void SerialFlashIsp::WaitFlashIdleAfterSettle() {
    const auto first = Read(flash::kCommand);
    clock_.Sleep(chip_.settleMs);
    if (first && (*first & flash::kFlashBusyBit) == 0) return;
    for (int n = 0; n < chip_.busyRereads; ++n) {
        const auto value = Read(flash::kCommand);
        if (value && (*value & flash::kFlashBusyBit) == 0) return;
    }
}

void SerialFlashIsp::WriteInTurn(std::initializer_list<firmware::ControlWrite> writes) {
    for (const firmware::ControlWrite& write : writes) {
        // The check comes before each write, so a failure from earlier in the operation also skips
        // the whole list.
        if (writeFailed_) return;
        Write(write.reg, write.value);
    }
}

// The run bit goes out last, so the command starts only after its opcode and value have arrived.
void SerialFlashIsp::StatusWrite(uint8_t code, uint8_t value) {
    WriteInTurn({{flash::kCommand, code},
                 {flash::kOpcode, flash::kOpWriteStatus},
                 {flash::kData, value},
                 {flash::kCommand, static_cast<uint8_t>(code | flash::kCommandRun)}});
}

void SerialFlashIsp::FlashCommand(uint8_t code, uint8_t opcode) {
    WriteInTurn({{flash::kCommand, code},
                 {flash::kOpcode, opcode},
                 {flash::kCommand, static_cast<uint8_t>(code | flash::kCommandRun)}});
}

// P-flash waits pause between re-reads, while the SST wait below re-reads back to back.
void SerialFlashIsp::UnprotectPFlash() {
    StatusWrite(flash::kStatusWritePFlash, flash::kPFlashOpen);
    WaitFlashIdle(chip_.busyRereads, chip_.pauseMs);
}

void SerialFlashIsp::UnprotectSst() {
    StatusWrite(flash::kStatusWriteSst, flash::kSstOpen);
    WaitFlashIdle(chip_.busyRereads, 0);
}

void SerialFlashIsp::BlockEraseCommand() {
    FlashCommand(flash::kBlockEraseCode, flash::kOpBlockErase);
    WaitFlashIdle(chip_.busyRereads, chip_.pauseMs);
}

// The result rests on the mode read-back and writeFailed_, so an unanswered read inside SetIspMode
// shows up through the final read.
bool SerialFlashIsp::IspEnter6690() {
    writeFailed_ = false;
    SetIspMode();
    Write(flash::kEntry, flash::kEntryValue);
    if (brand == 0) {
        StatusWrite(flash::kStatusWritePFlash, flash::kPFlashOpen);
        WaitFlashIdleAfterSettle();
    } else {
        UnprotectSst();
    }
    const auto mode = Read(flash::kMode);
    return !writeFailed_ && mode && (*mode & flash::kIspModeBit) != 0;
}

bool SerialFlashIsp::IspEraseChip6690() {
    writeFailed_ = false;
    SetIspMode();
    if (brand == 0) {
        UnprotectPFlash();
    } else {
        UnprotectSst();
    }
    // Unlike the other busy waits, this one decides the result, bounded by chipEraseRereads
    // instead of busyRereads.
    FlashCommand(flash::kChipEraseCode, flash::kOpChipErase);
    const bool erased = WaitFlashIdle(chip_.chipEraseRereads, chip_.pauseMs) && !writeFailed_;
    log_.Put(erased ? "Chip Erase OK." : "Chip Erase FAIL.");
    return erased;
}

bool SerialFlashIsp::IspEraseBlock6690(int bank) {
    writeFailed_ = false;
    SetIspMode();
    // The block erase always clears the protection with the P-flash codes.
    UnprotectPFlash();
    // Only the log wording depends on brand; both brands are unprotected with the P-flash codes
    // above.
    const std::string name = brand == 0 ? "Block Erase " : "SST Block Erase ";
    // The same block from its first and from its last address.
    for (const auto& [offset, ok] : {std::pair<uint16_t, const char*>{0x0000, "OK."}, {0xFFFF, "OK.."}}) {
        // No erase goes out to an address the programmer did not take: it
        // would erase whatever block the address held before.
        WriteAddress(flash::kStartAddress, bank, offset);
        if (!writeFailed_) BlockEraseCommand();
        if (writeFailed_) {
            log_.Put(name + "FAIL.");
            break;
        }
        log_.Put(name + ok);
    }
    // IspReadCrc6690 clears writeFailed_ itself, so the erase's failure is tested first; any CRC
    // other than -1 passes, since the value is only a link test here.
    if (writeFailed_ || IspReadCrc6690(bank) == -1) {
        log_.Hint("MCU Erase link error ...");
        return false;
    }
    return true;
}

bool SerialFlashIsp::IspProgramBank6690(int bank) {
    writeFailed_ = false;
    SetIspMode();
    if (brand == 0) {
        UnprotectPFlash();
        Write(flash::kPageOpcode, flash::kOpPageProgram);
    } else {
        Write(flash::kPageOpcode, flash::kOpAutoAddressProgram);
        UnprotectSst();
        Write(flash::kMode, flash::kIspModeBit | flash::kAutoIncrementBit);
    }
    // The page count comes from the length set by the caller; with a count of 0 the loop below
    // never runs and no division by pageCount happens.
    const int pageCount = firmware::CoveredPages(length);
    Write(flash::kPageLength, flash::kPageLastByte);
    WriteAddress(flash::kStartAddress, bank, 0x0000);
    // For brand 1 the auto-increment bit is added, matching the mode written above for SST.
    const uint8_t programCommand =
        flash::kIspModeBit | flash::kProgramPageBit | (brand == 0 ? 0 : flash::kAutoIncrementBit);
    bool programmed = true;
    for (int p = 0; programmed && !writeFailed_ && p < pageCount; ++p) {
        if (!IspWaitBitsSet6690(flash::kMode, flash::kPageReadyBit)) {
            log_.Hint("MCU Write link error1");
            programmed = false;
            break;
        }
        if (pages != nullptr &&
            !transfer_.WritePage(chip_.slaves.address, chip_.pageSubAddress,
                                 static_cast<uint16_t>(p * firmware::kPageSize), pages->Records[p]))
            writeFailed_ = true;
        // A page the link did not deliver is never programmed.
        if (writeFailed_) break;
        Write(flash::kMode, programCommand);
        if (writeFailed_) break;
        // Percent is p * 100 / pageCount + 1: with 256 pages, page 0 shows 1, page 128 shows 51
        // and page 255 shows 100.
        log_.Rewrite(ProgressText(bank, p * 100 / pageCount + 1));
        if (!IspWaitBitsClear6690(flash::kMode, flash::kPageBusyBit)) {
            log_.Hint("MCU Write link error2");
            programmed = false;
        }
    }
    // Written whether the loop finished or broke off, so the last progress line always reads 100.
    log_.Put(ProgressText(bank, 100));
    // For SST the write-disable command is sent and the mode and page opcode go back to their
    // P-flash settings, even after a failed page; FlashCommand is skipped once a write has failed,
    // the two plain writes are not.
    if (brand == 1) {
        FlashCommand(flash::kWriteDisableCode, flash::kOpWriteDisable);
        Write(flash::kMode, flash::kIspModeBit);
        Write(flash::kPageOpcode, flash::kOpPageProgram);
    }
    return programmed && !writeFailed_;
}

int SerialFlashIsp::IspReadCrc6690(int bank) {
    // The end address is covered - 1 within the bank: a covered length of 0x0800 gives an end
    // offset of 0x07FF.
    const uint32_t covered = firmware::CoveredLength(length);
    writeFailed_ = false;
    WriteAddress(flash::kStartAddress, bank, 0x0000);
    WriteAddress(flash::kEndAddress, bank, static_cast<uint16_t>(covered - 1));
    const auto before = Read(flash::kMode);
    // writeFailed_ here comes from the two address writes just made.
    if (!before || writeFailed_) return -1;
    Write(flash::kMode, *before | flash::kIspModeBit | flash::kCrcRunningBit);
    if (writeFailed_) return -1;
    auto mode = Read(flash::kMode);
    if (!mode) return -1;
    // Stops early when the ready bit is set; if the running bit is still set after busyRereads
    // re-reads, the CRC is reported as -1.
    for (int n = 0; (*mode & flash::kCrcRunningBit) != 0; ++n) {
        if (n == chip_.busyRereads) return -1;
        clock_.Sleep(chip_.pauseMs);
        mode = Read(flash::kMode);
        if (!mode) return -1;
        if ((*mode & flash::kCrcReadyBit) != 0) break;
    }
    const auto crc = Read(flash::kCrcResult);
    if (!crc) return -1;
    log_.Put("Read CRC         0x" + platform::HexText(*crc, 2));
    return *crc;
}

bool SerialFlashIsp::IspStartAuto6690() {
    writeFailed_ = false;
    // Through Write, this also clears ispMode_, so the next leave sets ISP mode first.
    Write(flash::kRestart, flash::kRestartFirmware);
    return !writeFailed_;
}

bool SerialFlashIsp::IspLeave6690() {
    // A programmer that does not answer (the scaler restarting after the
    // restart register, or a board gone for a moment) gets its protection
    // once it answers again: the whole leave again, a pause apart.
    for (int attempt = 1;; ++attempt) {
        // After a failed attempt the programmer may have restarted: ISP mode
        // is set again whatever was last written.
        if (LeaveOnce(attempt > 1)) return true;
        if (attempt >= chip_.protectTries) return false;
        clock_.Sleep(chip_.protectPauseMs);
    }
}

bool SerialFlashIsp::LeaveOnce(bool setModeFirst) {
    writeFailed_ = false;
    // After a restart with no operation since, the programmer is out of ISP
    // mode and would ignore the status write: the flash would stay
    // unprotected. A mode register that does not answer ends the attempt.
    if ((!ispMode_ || setModeFirst) && !SetIspMode()) return false;
    // Each write only once the ones before went through: a programmer that
    // comes back half-way runs no command on a stale opcode or value.
    if (brand == 0) {
        // A protect write that failed ends the attempt before the settle wait and before the page
        // opcode is restored.
        StatusWrite(flash::kStatusWritePFlash, flash::kPFlashProtected);
        if (writeFailed_) return false;
        WaitFlashIdleAfterSettle();
        WriteInTurn({{flash::kPageOpcode, flash::kOpPageProgram}});
    } else {
        // For SST the page opcode is restored before the status write.
        WriteInTurn({{flash::kPageOpcode, flash::kOpAutoAddressProgram}});
        StatusWrite(flash::kStatusWriteSst, flash::kSstProtected);
        if (writeFailed_) return false;
        WaitFlashIdle(chip_.busyRereads, 0);
    }
    if (writeFailed_) return false;
    // The mode is read fresh so that only its kLeaveMask bits are kept when ISP mode is left; the
    // restart is written only if that mode write went through.
    const auto mode = Read(flash::kMode);
    if (!mode) return false;
    WriteInTurn({{flash::kMode, static_cast<uint8_t>(*mode & flash::kLeaveMask)},
                 {flash::kRestart, flash::kRestartFirmware}});
    return !writeFailed_;
}

bool SerialFlashIsp::WaitBits(uint8_t reg, uint8_t mask, bool set) {
    // A read that got no answer counts as not met, so a silent programmer runs the wait to its
    // bound.
    auto met = [&](const std::optional<uint8_t>& value) {
        if (!value) return false;
        return set ? (*value & mask) == mask : (*value & mask) == 0;
    };
    auto value = Read(reg);
    for (int n = 1; !met(value); ++n) {
        // Each retry pauses chip_.pauseMs before re-reading, for at most bitWaitRereads re-reads.
        clock_.Sleep(chip_.pauseMs);
        value = Read(reg);
        if (n == chip_.bitWaitRereads) return false;
    }
    return true;
}

bool SerialFlashIsp::IspWaitBitsSet6690(uint8_t reg, uint8_t mask) { return WaitBits(reg, mask, true); }

bool SerialFlashIsp::IspWaitBitsClear6690(uint8_t reg, uint8_t mask) { return WaitBits(reg, mask, false); }

}  // namespace vex
