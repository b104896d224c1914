/*
 * Drives the flash programmer through register reads and writes on an IspTransfer. Mode, command,
 * status and CRC registers sit on the chip's control slave. Three-byte bank/offset addresses and
 * page data go to the address slave. Each Isp...6690 operation clears writeFailed_ first, Write
 * and WriteAddress set it on any failed transfer, and the operation's result combines it with the
 * status bits it polls. ispMode_ follows the ISP bit last written to the mode register. The public
 * fields brand, length and pages must be set before erasing, programming or reading the CRC.
 */
#include "isp/SerialFlashIsp.h"

#include <array>
#include <utility>

#include "isp/IspLog.h"
#include "isp/IspTransfer.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {
// Control registers.
constexpr uint8_t kMode = 0x6F;
constexpr uint8_t kCommand = 0x60;
constexpr uint8_t kOpcode = 0x61;
constexpr uint8_t kData = 0x64;
constexpr uint8_t kPageOpcode = 0x6D;
constexpr uint8_t kPageLength = 0x71;
constexpr uint8_t kCrcResult = 0x75;
constexpr uint8_t kEntry = 0xEA;
constexpr uint8_t kRestart = 0xEE;
// Address registers.
constexpr uint8_t kStartAddress = 0x64;
constexpr uint8_t kEndAddress = 0x72;

// The ISP, page and CRC bits are tested on kMode. The flash-busy bit is tested on kCommand.
constexpr uint8_t kIspModeBit = 0x80;
constexpr uint8_t kPageReadyBit = 0x10;
constexpr uint8_t kPageBusyBit = 0x20;
constexpr uint8_t kCrcRunningBit = 0x04;
constexpr uint8_t kCrcReadyBit = 0x02;
constexpr uint8_t kFlashBusyBit = 0x01;
// Leaving keeps bits 6, 4, 3, 1 and 0 and clears ISP mode and the page and
// CRC command bits, so the write starts nothing.
constexpr uint8_t kLeaveMask = 0x5B;

}  // namespace

SerialFlashIsp::SerialFlashIsp(IspTransfer& transfer, platform::Clock& clock, IspLog& log, ShowError showError)
    : chip_(firmware::SerialFlashChip()),
      transfer_(transfer), clock_(clock), log_(log), showError_(std::move(showError)) {}

std::string SerialFlashIsp::ProgressText(int bank, int percent) {
    // One digit below 10, two from 10.
    return "Program BANK " + platform::HexText(static_cast<uint8_t>(bank), bank < 10 ? 1 : 2) + " " +
           std::to_string(percent) + " %";
}

std::optional<uint8_t> SerialFlashIsp::Read(uint8_t reg) { return transfer_.ReadRegister(chip_.slaves.control, reg); }

// A failed transfer does not stop the sequence. The flag is only read by the caller after a series
// of writes. ispMode_ follows the value written even if the transfer failed.
void SerialFlashIsp::Write(uint8_t reg, uint8_t value) {
    if (!transfer_.WriteRegister(chip_.slaves.control, reg, value)) writeFailed_ = true;
    if (reg == kMode) ispMode_ = (value & kIspModeBit) != 0;
    if (reg == kRestart) ispMode_ = false;
}

// For example, bank 2 at offset 0xFFFF is sent as {0x02, 0xFF, 0xFF}.
void SerialFlashIsp::WriteAddress(uint8_t reg, int bank, uint16_t offset) {
    const std::array<uint8_t, 3> address{static_cast<uint8_t>(bank), static_cast<uint8_t>(offset >> 8),
                                         static_cast<uint8_t>(offset)};
    if (!transfer_.WriteBytes(chip_.slaves.address, reg, address)) writeFailed_ = true;
}

void SerialFlashIsp::SetIspMode() {
    // A mode register that did not answer is not written back from a guess.
    if (const auto mode = Read(kMode)) Write(kMode, *mode | kIspModeBit);
}

// Reads once with no pause, then up to rereads more times with pauseMs before each read, so there
// are at most rereads+1 reads. A read that fails counts as busy.
bool SerialFlashIsp::WaitFlashIdle(int rereads, uint32_t pauseMs) {
    auto idle = [this] {
        const auto value = Read(kCommand);
        return value && (*value & kFlashBusyBit) == 0;
    };
    if (idle()) return true;
    for (int n = 0; n < rereads; ++n) {
        if (pauseMs != 0) clock_.Sleep(pauseMs);
        if (idle()) return true;
    }
    return false;
}

// The first read comes before the settle pause, and the pause is always slept. The rereads after
// it have no pause. The outcome is not reported.
void SerialFlashIsp::WaitFlashIdleAfterSettle() {
    const auto first = Read(kCommand);
    clock_.Sleep(chip_.settleMs);
    if (first && (*first & kFlashBusyBit) == 0) return;
    for (int n = 0; n < chip_.busyRereads; ++n) {
        const auto value = Read(kCommand);
        if (value && (*value & kFlashBusyBit) == 0) return;
    }
}

// The setup code goes to kCommand, status opcode 0x01 goes to kOpcode and the status value goes to
// kData. The setup code written again with bit 0 set starts the command.
void SerialFlashIsp::StatusWrite(uint8_t setup, uint8_t value) {
    Write(kCommand, setup);
    Write(kOpcode, 0x01);
    Write(kData, value);
    Write(kCommand, setup | 0x01);
}

void SerialFlashIsp::UnprotectPFlash() {
    // The P-flash unprotect value is 0x02, and IspLeave6690 writes 0x1E. The SST values are 0x00
    // and 0x1C.
    StatusWrite(0x68, 0x02);
    WaitFlashIdle(chip_.busyRereads, chip_.pauseMs);
}

void SerialFlashIsp::UnprotectSst() {
    StatusWrite(0x88, 0x00);
    WaitFlashIdle(chip_.busyRereads, 0);
}

// 0xB8 prepares the command, opcode 0xD8 selects the block erase and 0xB9 starts it. The idle
// wait's result is dropped, so only writeFailed_ reports a failure.
void SerialFlashIsp::BlockEraseCommand() {
    Write(kCommand, 0xB8);
    Write(kOpcode, 0xD8);
    Write(kCommand, 0xB9);
    WaitFlashIdle(chip_.busyRereads, chip_.pauseMs);
}

// Success needs every write to have gone through and the ISP bit to read back as set. A mode read
// that fails also counts as failure.
bool SerialFlashIsp::IspEnter6690() {
    writeFailed_ = false;
    SetIspMode();
    Write(kEntry, 0x00);
    if (brand == 0) {
        StatusWrite(0x68, 0x02);
        WaitFlashIdleAfterSettle();
    } else {
        UnprotectSst();
    }
    const auto mode = Read(kMode);
    return !writeFailed_ && mode && (*mode & kIspModeBit) != 0;
}

bool SerialFlashIsp::IspEraseChip6690() {
    writeFailed_ = false;
    SetIspMode();
    if (brand == 0) {
        UnprotectPFlash();
    } else {
        UnprotectSst();
    }
    Write(kCommand, 0xA0);
    Write(kOpcode, 0xC7);
    Write(kCommand, 0xA1);
    // The chip erase polls chipEraseRereads times instead of busyRereads, with a pause between
    // reads.
    const bool erased = WaitFlashIdle(chip_.chipEraseRereads, chip_.pauseMs) && !writeFailed_;
    log_.Put(erased ? "Chip Erase OK." : "Chip Erase FAIL.");
    return erased;
}

bool SerialFlashIsp::IspEraseBlock6690(int bank) {
    writeFailed_ = false;
    SetIspMode();
    // The block erase always clears the protection with the P-flash codes.
    UnprotectPFlash();
    const std::string name = brand == 0 ? "Block Erase " : "SST Block Erase ";
    // The same block from its first and from its last address.
    for (const auto& [offset, ok] : {std::pair<uint16_t, const char*>{0x0000, "OK."}, {0xFFFF, "OK.."}}) {
        WriteAddress(kStartAddress, bank, offset);
        BlockEraseCommand();
        if (writeFailed_) {
            log_.Put(name + "FAIL.");
            break;
        }
        log_.Put(name + ok);
    }
    // The CRC read serves only as a link check here. Its value is not compared, and only -1 counts
    // as failure.
    if (writeFailed_ || IspReadCrc6690(bank) == -1) {
        showError_("MCU Erase link error ...");
        return false;
    }
    return true;
}

bool SerialFlashIsp::IspProgramBank6690(int bank) {
    writeFailed_ = false;
    SetIspMode();
    if (brand == 0) {
        UnprotectPFlash();
        Write(kPageOpcode, 0x02);
    } else {
        Write(kPageOpcode, 0xAF);
        UnprotectSst();
        Write(kMode, 0xC0);
    }
    // Programming starts at offset 0000 of the bank with page length register 0xFF. The pages are
    // then sent one after another.
    const int pageCount = firmware::CoveredPages(length);
    Write(kPageLength, 0xFF);
    WriteAddress(kStartAddress, bank, 0x0000);
    const uint8_t programCommand = brand == 0 ? 0xA0 : 0xE0;
    bool programmed = true;
    // For each page: wait for the page-ready bit, send the page data to offset p*kPageSize, start
    // it with programCommand on kMode, and wait for the page-busy bit to clear.
    for (int p = 0; programmed && !writeFailed_ && p < pageCount; ++p) {
        if (!IspWaitBitsSet6690(kMode, kPageReadyBit)) {
            showError_("MCU Write link error1");
            programmed = false;
            break;
        }
        // With no page table, no data is sent but the program command is still written.
        if (pages != nullptr &&
            !transfer_.WritePage(chip_.slaves.address, chip_.pageSubAddress,
                                 static_cast<uint16_t>(p * firmware::kPageSize), pages->Records[p]))
            writeFailed_ = true;
        Write(kMode, programCommand);
        if (writeFailed_) break;
        // For example, with 4 pages the percentages are 1, 26, 51 and 76. The 100 % line is
        // written after the loop, even when the loop stopped early.
        log_.Rewrite(ProgressText(bank, p * 100 / pageCount + 1));
        if (!IspWaitBitsClear6690(kMode, kPageBusyBit)) {
            showError_("MCU Write link error2");
            programmed = false;
        }
    }
    log_.Put(ProgressText(bank, 100));
    // For SST only, after programming, a command/opcode sequence (0x20, 0x04, 0x21) is written,
    // then mode 0x80 and page opcode 0x02.
    if (brand == 1) {
        Write(kCommand, 0x20);
        Write(kOpcode, 0x04);
        Write(kCommand, 0x21);
        Write(kMode, 0x80);
        Write(kPageOpcode, 0x02);
    }
    return programmed && !writeFailed_;
}

// The CRC covers the bank from offset 0 to covered-1, with the end offset cut to 16 bits; a
// covered length of 65,536 gives end offset 0xFFFF. The result is the CRC byte (0 to 255), or -1
// when a transfer or read fails or the wait runs out.
int SerialFlashIsp::IspReadCrc6690(int bank) {
    const uint32_t covered = firmware::CoveredLength(length);
    writeFailed_ = false;
    WriteAddress(kStartAddress, bank, 0x0000);
    WriteAddress(kEndAddress, bank, static_cast<uint16_t>(covered - 1));
    const auto before = Read(kMode);
    if (!before || writeFailed_) return -1;
    Write(kMode, *before | kIspModeBit | kCrcRunningBit);
    if (writeFailed_) return -1;
    auto mode = Read(kMode);
    if (!mode) return -1;
    // If the running bit is already clear, there is no wait. Otherwise the loop stops when the
    // ready bit appears or the running bit clears. It gives up after busyRereads pauses.
    for (int n = 0; (*mode & kCrcRunningBit) != 0; ++n) {
        if (n == chip_.busyRereads) return -1;
        clock_.Sleep(chip_.pauseMs);
        mode = Read(kMode);
        if (!mode) return -1;
        if ((*mode & kCrcReadyBit) != 0) break;
    }
    const auto crc = Read(kCrcResult);
    if (!crc) return -1;
    log_.Put("Read CRC         0x" + platform::HexText(*crc, 2));
    return *crc;
}

bool SerialFlashIsp::IspStartAuto6690() {
    writeFailed_ = false;
    // Writing kRestart also clears ispMode_ in Write.
    Write(kRestart, 0x06);
    return !writeFailed_;
}

bool SerialFlashIsp::IspLeave6690() {
    writeFailed_ = false;
    // After a restart with no operation since, the programmer is out of ISP
    // mode and would ignore the status write: the flash would stay
    // unprotected.
    if (!ispMode_) SetIspMode();
    if (brand == 0) {
        StatusWrite(0x68, 0x1E);
        WaitFlashIdleAfterSettle();
        Write(kPageOpcode, 0x02);
    } else {
        Write(kPageOpcode, 0xAF);
        StatusWrite(0x88, 0x1C);
        WaitFlashIdle(chip_.busyRereads, 0);
    }
    // The mode bits are masked only if the mode read answers. The restart after it is written
    // either way.
    if (const auto mode = Read(kMode)) Write(kMode, *mode & kLeaveMask);
    Write(kRestart, 0x06);
    return !writeFailed_;
}

// A set wait needs every mask bit to be 1, and a clear wait needs every mask bit to be 0. A read
// that fails never meets either. After bitWaitRereads pauses and rereads, it returns false.
bool SerialFlashIsp::WaitBits(uint8_t reg, uint8_t mask, bool set) {
    auto met = [&](const std::optional<uint8_t>& value) {
        if (!value) return false;
        return set ? (*value & mask) == mask : (*value & mask) == 0;
    };
    auto value = Read(reg);
    for (int n = 1; !met(value); ++n) {
        clock_.Sleep(chip_.pauseMs);
        value = Read(reg);
        if (n == chip_.bitWaitRereads) return false;
    }
    return true;
}

bool SerialFlashIsp::IspWaitBitsSet6690(uint8_t reg, uint8_t mask) { return WaitBits(reg, mask, true); }

bool SerialFlashIsp::IspWaitBitsClear6690(uint8_t reg, uint8_t mask) { return WaitBits(reg, mask, false); }

}  // namespace vex
