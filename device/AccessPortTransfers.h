#pragma once
// The access-port window's transfers on one of the scaler's access ports:
// the index value written to the port's index register, then reads or
// writes of its data register, which moves the index on after each. Every
// write is followed by a pause of kAccessPortWriteWait delay units. Each
// holds the bus for its run: no other transfer may move the port's index in
// between.

#include <cstdint>
#include <span>

#include "device/BoardBus.h"

namespace vex {

inline constexpr int kAccessPortWriteWait = 10;

struct AccessPortSelect {
    uint8_t indexRegister = 0;
    uint8_t indexValue = 0;
    uint8_t dataRegister = 0;
};

// The index written, then values.size() sub-registers read (none for an
// empty span). False when the index write or the read failed.
bool ReadAccessPort(BoardBus bus, const AccessPortSelect& port, std::span<uint8_t> values);
// The index written, then each value to the data register, stopping at the
// first write that failed: after it the next would land one place early.
bool WriteAccessPort(BoardBus bus, const AccessPortSelect& port, std::span<const uint8_t> values);
// One sub-register: the index value written, then the value (also after an
// index write that failed); false when either failed.
bool WriteAccessPortCell(BoardBus bus, const AccessPortSelect& port, uint8_t value);

}  // namespace vex
