#include "board/BoardMcu.h"

namespace board {

void BoardMcu::SetHalted(bool halted) {
    std::lock_guard lock(mutex_);
    halted_ = halted;
    haltRequests_.push_back(halted);
}

bool BoardMcu::Halted() const {
    std::lock_guard lock(mutex_);
    return halted_;
}

std::vector<bool> BoardMcu::HaltRequests() const {
    std::lock_guard lock(mutex_);
    return haltRequests_;
}

uint8_t BoardMcu::ReadDevice(uint8_t device, uint8_t reg) {
    bus_.Start();
    uint8_t value = 0xFF;
    if (bus_.Address(device & 0xFE) && bus_.WriteByte(reg)) {
        bus_.Start();
        if (bus_.Address(device | 0x01)) {
            value = bus_.ReadByte();
            bus_.MasterAck(false);
        }
    }
    bus_.Stop();
    return value;
}

void BoardMcu::WriteDevice(uint8_t device, uint8_t reg, uint8_t value) {
    bus_.Start();
    if (bus_.Address(device & 0xFE) && bus_.WriteByte(reg)) bus_.WriteByte(value);
    bus_.Stop();
}

}  // namespace board
