/*
 * The MCU forwards register reads and writes to its own bus and records halt requests. With an
 * EEPROM write time set, each write to a non-scaler device opens a busy window. During that
 * window, reads return the last fetched byte without touching the bus.
 */
#include "board/BoardMcu.h"

#include "board/BusMaster.h"
#include "board/Scaler.h"
#include "platform/Clock.h"

namespace board {

void BoardMcu::SetHalted(bool halted) {
    halted_ = halted;
    haltRequests_.push_back(halted);
}

void BoardMcu::SetEepromWriteTime(platform::Clock* clock, uint32_t busyMs) {
    writeClock_ = busyMs > 0 ? clock : nullptr;
    writeBusyMs_ = busyMs;
    wrote_ = false;
}

bool BoardMcu::StillWriting() const {
    // The unsigned subtraction still gives the elapsed ticks when the tick counter wraps.
    return writeClock_ != nullptr && wrote_ && writeClock_->TickCount() - lastWriteTick_ < writeBusyMs_;
}

uint8_t BoardMcu::ReadDevice(uint8_t device, uint8_t reg) {
    if (StillWriting()) return lastFetch_;
    uint8_t value = 0xFF;
    RandomRead(bus_, device, reg, 1, &value, kPollAttempts, writeClock_);
    lastFetch_ = value;
    return value;
}

void BoardMcu::WriteDevice(uint8_t device, uint8_t reg, uint8_t value) {
    WriteBytes(bus_, {static_cast<uint8_t>(device & 0xFE), reg, value}, kPollAttempts, writeClock_);
    // Writes to the scaler, or writes made with no clock set, never start a busy window.
    if (writeClock_ == nullptr || (device & 0xFE) == Scaler::kAddress) return;
    wrote_ = true;
    lastWriteTick_ = writeClock_->TickCount();
}

}  // namespace board
