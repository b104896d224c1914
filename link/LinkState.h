#pragma once
// Private to link/: the link's state that the transports' operations read,
// held by BoardLink and changed only under its bus lock.

#include <array>
#include <cstdint>

#include "link/LinkKind.h"

namespace vex {

struct LinkState {
    static constexpr int kIicBufferSize = 300;

    int commType = kCommIic;
    uint32_t slaveAddress = 0x6A;
    uint8_t scalerType = 255;
    int32_t deviceAddress = 0;
    int32_t deviceEnd = 0;
    // The transfer buffer the register operations share.
    std::array<uint8_t, kIicBufferSize> iicBuffer{};

    uint8_t Slave() const { return static_cast<uint8_t>(slaveAddress & 0xFF); }
};

}  // namespace vex
