/*
 * Serves the 0x94 control slave: a write's first byte sets the sub-address. Later bytes go either
 * to an attached ISP chip's data port, where the index stands still, or to Store, which advances
 * it. Store handles the reset value, tells the chip what was stored and reruns ApplyBridge.
 * ApplyBridge bridges the PC bus to the MCU bus while a direct-mode bit is set. Reads advance the
 * index and are answered by the chip when one is attached.
 */
#include "board/McuControlSlave.h"

namespace board {

bool McuControlSlave::Begin(bool read) {
    // A chip that does not answer leaves the whole transaction unacknowledged.
    if (chip_ && !chip_->Answers()) return false;
    expectIndex_ = !read;
    firstRead_ = read;
    return true;
}

bool McuControlSlave::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
    } else if (chip_ && chip_->IsDataPort(index_)) {
        chip_->PortByte(byte);
    } else {
        // The byte is stored even when the chip refuses it; only the acknowledgement reports the
        // refusal.
        const bool accepted = !chip_ || chip_->AcceptsControlByte(index_, byte);
        Store(index_++, byte);
        return accepted;
    }
    return true;
}

uint8_t McuControlSlave::Read() {
    const uint8_t reg = index_++;
    // Only the first byte of a read transaction is flagged first, so the chip can tick its busy
    // counters once per poll.
    const bool first = firstRead_;
    firstRead_ = false;
    return chip_ ? chip_->ControlRead(reg, first) : registers_[reg];
}

void McuControlSlave::Stop() {
    if (chip_) chip_->ControlStop();
}

void McuControlSlave::SetIspChip(IspChip* chip) {
    chip_ = chip;
    if (chip_) chip_->BindRegisters(&registers_);
}

int McuControlSlave::DirectMode() const {
    // Mode 1 is reported when both bits are set.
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
    if (chip_) chip_->ControlWritten(reg, value);
    ApplyBridge();
}

void McuControlSlave::ApplyBridge() { pcBus_.SetBridge(DirectMode() != 0 ? &mcuBus_ : nullptr); }

}  // namespace board
