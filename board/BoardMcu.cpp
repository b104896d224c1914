#include "board/BoardMcu.h"

#include "board/BusMaster.h"

namespace board {

void BoardMcu::SetHalted(bool halted) {
    halted_ = halted;
    haltRequests_.push_back(halted);
}

uint8_t BoardMcu::ReadDevice(uint8_t device, uint8_t reg) {
    uint8_t value = 0xFF;
    RandomRead(bus_, device, reg, 1, &value, kPollAttempts);
    return value;
}

void BoardMcu::WriteDevice(uint8_t device, uint8_t reg, uint8_t value) {
    WriteBytes(bus_, {static_cast<uint8_t>(device & 0xFE), reg, value}, kPollAttempts);
}

}  // namespace board
