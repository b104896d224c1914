/*
 * Drives the scaler's overdrive registers over a BoardLink and holds its bus mutex for the whole
 * of each call. The page register selects page 3, control register 0xA1 switches OD through bits 7
 * and 6, and cells are addressed by the row and column registers and written through the value
 * port. Single cells go as three register writes each. The whole table goes as one pointer write
 * and then block writes through the link's USB I2C bridge. Both write paths end by clearing the
 * row register's write-mode bit with a read-modify-write, and the Clock paces the steps with fixed
 * millisecond sleeps.
 */
#include "tools/OdWrites.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "link/BoardLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

// Pause after each page, control or row register access before the next one.
constexpr uint32_t kRegisterWaitMs = 5;
// Pause after the bridge takes the value-port pointer, before the first data block.
constexpr uint32_t kPointerWaitMs = 10;
// Bits 7 and 6 of the control register; both are set while OD is on.
constexpr uint8_t kOdOnBits = 0xC0;
// Bit 7 of the row register, set while cells are being written.
constexpr uint8_t kWriteModeBit = 0x80;
// Bridge flag bytes of the whole-table write: the value port's pointer, then
// the data blocks.
constexpr uint8_t kPointerFlag = 1;
constexpr uint8_t kDataFlag = 0;
// Sub-address bytes of the two bridge writes: 1 goes with the pointer and 0 with each data block.
constexpr uint8_t kRegisterSub = 0x01;
constexpr uint8_t kDataSub = 0x00;

// Reads one byte. The buffer starts zeroed, so byte 0 is 0 unless RegRead fills it.
uint8_t ReadRegister(BoardLink& link, uint8_t reg) {
    std::array<uint8_t, 16> value{};
    link.RegRead(reg, 1, true, value);
    return value[0];
}

void EndWriteMode(BoardLink& link) {
    // Every row bit but bit 7 is written back as read, so the row index and bit 6 survive.
    link.RegWrite(kOdRowRegister, static_cast<uint8_t>(ReadRegister(link, kOdRowRegister) & ~kWriteModeBit));
}

}  // namespace

// Only scaler type 6 gets 0xA0; every other value, 0 included, gets 0x9F.
uint8_t ODPageRegister(uint8_t scalerType) { return scalerType == 6 ? 0xA0 : 0x9F; }

std::optional<std::string> OdOutOfRange(const OdValues& values, const std::vector<int>& indices) {
    // Stops at the first out-of-range index in the given order and reports only that one; an empty
    // list gives nullopt.
    for (int at : indices) {
        const int32_t v = values[static_cast<size_t>(at)];
        if (v >= -128 && v <= 127) continue;
        // Indices are row-major and 0-based, while the message uses 1-based row and column. With
        // 33 cells a row, index 34 is row 2, column 2.
        const int row = at / kOdSize + 1;
        const int column = at % kOdSize + 1;
        return "The value " + std::to_string(v) + " at Previous " + std::to_string(OdLevel(row)) + ", Current " +
               std::to_string(OdLevel(column)) + " is not between -128 and 127; nothing was written";
    }
    return std::nullopt;
}

void OdSwitchOffForWrite(BoardLink& link, platform::Clock& clock, uint8_t pageRegister) {
    std::lock_guard bus(link.BusMutex());
    // The page goes first, because the control read and write that follow only reach 0xA1 on page
    // 3.
    link.RegWrite(pageRegister, kOdPage);
    clock.Sleep(kRegisterWaitMs);
    const uint8_t control = ReadRegister(link, kOdControl);
    clock.Sleep(kRegisterWaitMs);
    // Clears only bits 7 and 6 and writes the other bits back as read.
    link.RegWrite(kOdControl, static_cast<uint8_t>(control & ~kOdOnBits));
}

void OdWriteCells(BoardLink& link, const std::vector<OdCellWrite>& cells, const std::function<void(int)>& progress) {
    // The bus stays held across every cell, so no other bus action runs between them.
    std::lock_guard bus(link.BusMutex());
    int written = 0;
    for (const OdCellWrite& cell : cells) {
        // Rows are 1-based: row 5 is sent as 4 | 0x80 = 0x84, which also keeps write mode on.
        link.RegWrite(kOdRowRegister, static_cast<uint8_t>((cell.row - 1) | kWriteModeBit));
        // Column 1 is sent as 0xC0 and column 3 as 0xC2; the two top bits are always set.
        link.RegWrite(kOdColumnRegister, static_cast<uint8_t>((cell.column - 1) | 0xC0));
        link.RegWrite(kOdValuePort, cell.value);
        if (progress) progress(++written);
    }
    // An empty list touches no register at all, not even the row register.
    if (written > 0) EndWriteMode(link);
}

bool OdWriteTableUsb(BoardLink& link, platform::Clock& clock, uint8_t pageRegister,
                     std::span<const uint8_t, kOdTableBytes> bytes, const std::function<void(int)>& progress) {
    std::lock_guard bus(link.BusMutex());
    // The same page and switch-off steps as OdSwitchOffForWrite, done here under the one bus lock
    // held for the whole table.
    link.RegWrite(pageRegister, kOdPage);
    clock.Sleep(kRegisterWaitMs);
    const uint8_t control = ReadRegister(link, kOdControl);
    clock.Sleep(kRegisterWaitMs);
    link.RegWrite(kOdControl, static_cast<uint8_t>(control & ~kOdOnBits));
    clock.Sleep(kRegisterWaitMs);
    const uint8_t row = ReadRegister(link, kOdRowRegister);
    clock.Sleep(kRegisterWaitMs);
    // Keeps bit 6 of the row, sets write mode and zeroes the row index, so the table starts at row
    // 0. The column write below starts it at column 0.
    link.RegWrite(kOdRowRegister, static_cast<uint8_t>((row & 0x40) | kWriteModeBit));
    link.RegWrite(kOdColumnRegister, 0xC0);
    clock.Sleep(kRegisterWaitMs);

    const auto slave = static_cast<uint8_t>(link.SlaveAddress() & 0xFF);
    // Sends the value port's address as the pointer; when the bridge refuses it, no block is sent.
    bool sent = link.usb.UsbI2cWrite(slave, kRegisterSub, 1, kPointerFlag, &kOdValuePort) == UsbStatus::Done;
    if (sent) clock.Sleep(kPointerWaitMs);
    for (int i = 0; sent && i < kOdSize; ++i) {
        // Every block is 33 bytes except the last, which takes what is left: 1088 - 33 * 32 = 32.
        const int length = i + 1 < kOdSize ? kOdBlockBytes : kOdTableBytes - kOdBlockBytes * i;
        sent = link.usb.UsbI2cWrite(slave, kDataSub, length, kDataFlag, bytes.data() + kOdBlockBytes * i) ==
               UsbStatus::Done;
        // Progress is i * 3300 / 1088 in integer arithmetic: 0 after the first block and 97 after
        // the last.
        if (sent && progress) progress(i * 3300 / kOdTableBytes);
    }
    // The scaler leaves write mode even after a failed block.
    EndWriteMode(link);
    return sent;
}

void OdSwitch(BoardLink& link, platform::Clock& clock, bool on) {
    std::lock_guard bus(link.BusMutex());
    // Always selects page 3 through 0xA0, whatever the model, and does not pause before reading
    // the control register.
    link.RegWrite(0xA0, kOdPage);
    const uint8_t control = ReadRegister(link, kOdControl);
    clock.Sleep(kRegisterWaitMs);
    link.RegWrite(kOdControl, static_cast<uint8_t>(on ? control | kOdOnBits : control & ~kOdOnBits));
}

}  // namespace vex
