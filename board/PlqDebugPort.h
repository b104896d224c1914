#pragma once
// The PLQ830/PLQ840 debug port as the MCU answers it: 0x74 for writes,
// 0x75 for reads, one data byte per write transaction. It walks
//   idle -> target -> sub-address -> one data byte (a register write)
//                                 or a read at 0x75 (register t,s, then s+1 ...)
// and returns to idle after the data byte or the read. Idle, 0x88 enters
// debug mode and 0x80 lets the MCU run; elsewhere they are plain bytes. A
// second data byte in one transaction is not acknowledged.
// Registers are kept per write target; a configured map leads a read target
// to the write target whose registers it reads (a target not in the map
// reads its own).

#include <array>
#include <cstdint>
#include <map>

#include "board/I2cDevice.h"

namespace board {

class PlqDebugPort : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0x74;

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;
    void Stop() override;

    bool InDebugMode() const { return debugMode_; }
    void SetDebugMode(bool on) { debugMode_ = on; }
    void MapReadTarget(uint8_t readTarget, uint8_t writeTarget) { readToWrite_[readTarget] = writeTarget; }
    uint8_t Register(uint8_t writeTarget, uint8_t subAddress) const;
    void SetRegister(uint8_t writeTarget, uint8_t subAddress, uint8_t value);
    bool Idle() const { return state_ == State::Idle; }

private:
    enum class State { Idle, Target, SubAddress };

    std::array<uint8_t, 256>& Bank(uint8_t writeTarget) { return registers_[writeTarget]; }

    std::map<uint8_t, std::array<uint8_t, 256>> registers_;
    std::map<uint8_t, uint8_t> readToWrite_;
    State state_ = State::Idle;
    uint8_t target_ = 0;
    uint8_t subAddress_ = 0;
    bool reading_ = false;
    bool byteTaken_ = false;
    bool debugMode_ = false;
};

}  // namespace board
