#pragma once
// The board MCU's core as the PC reaches it: it can be halted and let run,
// and it reads and writes registers of the devices on its own I2C bus (the
// scaler at 0x74 and whatever else is attached there). Its debug slave, its
// serial port and the USB bridge all end up here, each under the board lock.

#include <cstdint>
#include <vector>

#include "board/I2cBus.h"

namespace platform {
class Clock;
}

namespace board {

class BoardMcu {
public:
    explicit BoardMcu(I2cBus& ownBus) : bus_(ownBus) {}

    void SetHalted(bool halted);
    bool Halted() const { return halted_; }
    // Every halt (true) and run (false) request in order.
    std::vector<bool> HaltRequests() const { return haltRequests_; }

    // The MCU's firmware polls for the acknowledge of a device still in its
    // write cycle (an EEPROM after a write) this many times.
    static constexpr int kPollAttempts = 100;

    // Random read of one register of a device on the MCU's bus (8-bit
    // address); 0xFF when the device does not answer.
    uint8_t ReadDevice(uint8_t device, uint8_t reg);
    void WriteDevice(uint8_t device, uint8_t reg, uint8_t value);

    // An MCU that takes its time writing its EEPROM (any device but the
    // scaler), on clock: its polls of the part span time there (BusMaster.h),
    // and for busyMs after such a write every read hands back the byte
    // fetched before, as the firmware's fetch has not run yet. nullptr or 0
    // (at first): off.
    void SetEepromWriteTime(platform::Clock* clock, uint32_t busyMs);

    I2cBus& OwnBus() { return bus_; }

private:
    bool StillWriting() const;

    I2cBus& bus_;
    bool halted_ = false;
    std::vector<bool> haltRequests_;
    platform::Clock* writeClock_ = nullptr;
    uint32_t writeBusyMs_ = 0;
    uint32_t lastWriteTick_ = 0;
    bool wrote_ = false;
    uint8_t lastFetch_ = 0xFF;
};

}  // namespace board
