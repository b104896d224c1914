#pragma once
// The scaler's serial-flash programmer as the Serial Flash run drives it:
// its control slave's registers, the codes of its command register, the
// serial flash's own opcodes it passes on, the flash status values that
// protect and unprotect it, and the bits of its mode register. Standard
// library only, beside the chip's row in IspChips.

#include <cstdint>

namespace vex::serial_flash {

// The control slave.
constexpr uint8_t kMode = 0x6F;        // the mode bits below; written, also starts a page or the CRC
constexpr uint8_t kCommand = 0x60;     // a command code below; bit 0 reads 1 while the flash is busy
constexpr uint8_t kOpcode = 0x61;      // the flash opcode a command code sends
constexpr uint8_t kData = 0x64;        // the byte a status write sends after its opcode
constexpr uint8_t kPageOpcode = 0x6D;  // the opcode each page is programmed with
constexpr uint8_t kPageLength = 0x71;  // a page's last byte index
constexpr uint8_t kCrcResult = 0x75;   // the CRC-8 of the start to the end address
constexpr uint8_t kEntry = 0xEA;       // 0x00 at the entry
constexpr uint8_t kRestart = 0xEE;     // kRestartFirmware restarts the scaler's firmware
// The address slave: 24-bit addresses, bank first.
constexpr uint8_t kStartAddress = 0x64;  // where pages go, where the erase and the CRC start
constexpr uint8_t kEndAddress = 0x72;    // where the CRC ends

// kMode's bits. Written: ISP mode on, the SST's auto-increment programming,
// program the page just sent, start the CRC. Read: ISP mode, the next page
// may come, the page still programs, the CRC runs, the CRC is ready.
constexpr uint8_t kIspModeBit = 0x80;
constexpr uint8_t kAutoIncrementBit = 0x40;
constexpr uint8_t kProgramPageBit = 0x20;
constexpr uint8_t kPageReadyBit = 0x10;
constexpr uint8_t kPageBusyBit = kProgramPageBit;
constexpr uint8_t kCrcRunningBit = 0x04;
constexpr uint8_t kCrcReadyBit = 0x02;
// Leaving keeps bits 6, 4, 3, 1 and 0 and clears ISP mode and the page and
// CRC command bits, so the write starts nothing.
constexpr uint8_t kLeaveMask = 0x5B;

// kCommand: a code sets up how the opcode in kOpcode goes to the flash, the
// same code with kCommandRun sends it; kFlashBusyBit reads 1 until the
// flash is done.
constexpr uint8_t kCommandRun = 0x01;
constexpr uint8_t kFlashBusyBit = 0x01;
constexpr uint8_t kStatusWritePFlash = 0x68;
constexpr uint8_t kStatusWriteSst = 0x88;
constexpr uint8_t kChipEraseCode = 0xA0;
constexpr uint8_t kBlockEraseCode = 0xB8;
constexpr uint8_t kWriteDisableCode = 0x20;

// The serial flash's opcodes.
constexpr uint8_t kOpWriteStatus = 0x01;
constexpr uint8_t kOpPageProgram = 0x02;  // the P-flash's page program
constexpr uint8_t kOpWriteDisable = 0x04;
constexpr uint8_t kOpAutoAddressProgram = 0xAF;  // the SST's auto-address-increment program
constexpr uint8_t kOpChipErase = 0xC7;
constexpr uint8_t kOpBlockErase = 0xD8;  // the 64 KB block of the start address

// The flash's status register: open for erase and program, or protected.
constexpr uint8_t kPFlashOpen = 0x02;
constexpr uint8_t kPFlashProtected = 0x1E;
constexpr uint8_t kSstOpen = 0x00;
constexpr uint8_t kSstProtected = 0x1C;

// kPageLength: pages of 256 bytes.
constexpr uint8_t kPageLastByte = 0xFF;
constexpr uint8_t kEntryValue = 0x00;
constexpr uint8_t kRestartFirmware = 0x06;

}  // namespace vex::serial_flash
