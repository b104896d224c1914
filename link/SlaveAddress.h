#pragma once
// The debug slave's I2C address as the "DDC Slave Address" choice gives it:
// item 0 0x6A, item 1 0x6E, item 2 the custom value.

#include <cstdint>

namespace vex {

constexpr uint32_t kDefaultSlaveAddress = 0x6A;
constexpr uint32_t kSecondSlaveAddress = 0x6E;
constexpr int kCustomSlaveItem = 2;

// Any other item keeps the default address.
constexpr uint32_t SlaveAddressForSelection(uint32_t selection, uint32_t custom) {
    switch (selection) {
        case 0: return kDefaultSlaveAddress;
        case 1: return kSecondSlaveAddress;
        case kCustomSlaveItem: return custom & 0xFF;
        default: return kDefaultSlaveAddress;
    }
}

}  // namespace vex
