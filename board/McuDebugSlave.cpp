/*
 * Decodes the debug slave's [sub-address, data] writes: a write's first byte picks sub_, and every
 * later byte is a command at that same sub-address. Command routes each command either to the
 * debug firmware or to the MCU's device accesses. Read returns the firmware's answer, the fetched
 * byte, or a plain stored byte, depending on sub_ and the last command.
 */
#include "board/McuDebugSlave.h"

namespace board {

bool McuDebugSlave::Begin(bool read) {
    // While the firmware is silent, no transaction is acknowledged.
    if (firmwareOn_ && firmware_.Silent()) return false;
    expectSub_ = !read;
    // The firmware prepares its answer when a read at 0x00 starts after one of its commands.
    if (read && firmwareOn_ && firmwareAnswers_ && sub_ == 0x00) firmware_.AnswerRead();
    return true;
}

bool McuDebugSlave::Write(uint8_t byte) {
    if (expectSub_) {
        sub_ = byte;
        expectSub_ = false;
    } else {
        Command(sub_, byte);
    }
    return true;
}

uint8_t McuDebugSlave::Read() {
    if (firmwareOn_ && firmwareAnswers_ && sub_ == 0x00) return firmware_.Answer();
    if (sub_ == 0x08 || sub_ == 0x00 || (sub_ == 0x01 && fetchOpen_)) return fetched_;
    auto it = plain_.find(sub_);
    return it == plain_.end() ? 0x00 : it->second;
}

void McuDebugSlave::Command(uint8_t sub, uint8_t value) {
    // Only a fetch opens the 0x01 read path, and any later command closes it.
    fetchOpen_ = sub == 0x41 || sub == 0x44;
    // A write at 0x00 right after the register index is the register's
    // value; anywhere else the firmware takes it as its go-on command.
    const bool registerValue = sub == 0x00 && lastCommand_ == 0x01;
    lastCommand_ = sub;
    firmwareAnswers_ = firmwareOn_ && DebugFirmware::IsCommand(sub) && !registerValue;
    if (firmwareAnswers_) {
        firmware_.Command(sub);
        return;
    }
    switch (sub) {
        case 0x01: index_ = value; break;
        // 0x01 <- 0x20 then 0x00 <- 0x5A writes 0x5A to scaler register 0x20.
        case 0x00: mcu_.WriteDevice(kScalerAddress, index_, value); break;
        case 0x41: fetched_ = mcu_.ReadDevice(kScalerAddress, value); break;
        case 0x44: fetched_ = mcu_.ReadDevice(index_, value); break;
        case 0x02: writeDevice_ = value; break;
        case 0x03:
        case 0x06: writeValue_ = value; break;
        case 0x04: mcu_.WriteDevice(writeDevice_, value, writeValue_); break;
        case 0x80: mcu_.SetHalted(value != 0); break;
        default: plain_[sub] = value; break;
    }
}

}  // namespace board
