#include "board/McuDebugSlave.h"

namespace board {

bool McuDebugSlave::Begin(bool read) {
    expectSub_ = !read;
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
    if (sub_ == 0x08 || sub_ == 0x00 || (sub_ == 0x01 && fetchOpen_)) return fetched_;
    auto it = plain_.find(sub_);
    return it == plain_.end() ? 0x00 : it->second;
}

void McuDebugSlave::Command(uint8_t sub, uint8_t value) {
    fetchOpen_ = sub == 0x41 || sub == 0x44;
    switch (sub) {
        case 0x01: index_ = value; break;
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
