#include "board/McuControlSlave.h"

namespace board {

bool McuControlSlave::Begin(bool read) {
    expectIndex_ = !read;
    return true;
}

bool McuControlSlave::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
    } else {
        Store(index_++, byte);
    }
    return true;
}

uint8_t McuControlSlave::Read() { return registers_[index_++]; }

int McuControlSlave::DirectMode() const {
    if (registers_[kModeOneRegister] & 0x40) return 1;
    if (registers_[kModeTwoRegister] & 0x80) return 2;
    return 0;
}

void McuControlSlave::Store(uint8_t reg, uint8_t value) {
    if (reg == kResetRegister && value == 0x02) {
        // The reset starts the MCU's firmware again: the modes end and the
        // register reads as the firmware leaves it.
        ++resets_;
        registers_[kModeOneRegister] &= 0xBF;
        registers_[kModeTwoRegister] &= 0x7F;
        registers_[kResetRegister] = 0x00;
    } else {
        registers_[reg] = value;
    }
    ApplyBridge();
}

void McuControlSlave::ApplyBridge() { pcBus_.SetBridge(DirectMode() != 0 ? &mcuBus_ : nullptr); }

}  // namespace board
