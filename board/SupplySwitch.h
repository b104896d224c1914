#pragma once
// The bench's supply switch of the monitor under test, driven by opening and
// closing a serial port: open means supply off, closed means on. While the
// supply is off nothing at the monitor's EDID address answers; with
// SetLosesMemory the memory's bytes are gone after a power-off. Every switch
// is logged with its clock time; a fault makes the next open or close fail.

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class Clock;
}

namespace board {

class I2cBus;

class SupplySwitch {
public:
    struct Switching {
        uint32_t tickMs = 0;
        bool on = false;
    };

    SupplySwitch(I2cBus& bus, uint8_t address, platform::Clock& clock) : bus_(bus), address_(address), clock_(clock) {}

    // Port open: supply off. false (nothing changes) under a fault.
    bool Open();
    // Port closed: supply on.
    bool Close();
    bool IsOpen() const { return open_; }
    bool SupplyOn() const { return !open_; }

    // The bytes a power-off clears (to 0xFF); nullptr keeps them.
    void SetLosesMemory(std::array<uint8_t, 256>* memory) { memory_ = memory; }
    void SetFailOpen(bool fail) { failOpen_ = fail; }
    void SetFailClose(bool fail) { failClose_ = fail; }

    const std::vector<Switching>& Log() const { return log_; }

private:
    I2cBus& bus_;
    uint8_t address_;
    platform::Clock& clock_;
    bool open_ = false;
    bool failOpen_ = false;
    bool failClose_ = false;
    std::array<uint8_t, 256>* memory_ = nullptr;
    std::vector<Switching> log_;
};

}  // namespace board
