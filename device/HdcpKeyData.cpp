/*
 * Zeroes the held key and value bytes and adds them all into one sum.
 */
#include "device/HdcpKeyData.h"

namespace vex {

namespace {

void WipeBytes(uint8_t* bytes, size_t n) {
    // Writing through a volatile pointer keeps these stores even when the bytes are never read
    // again, as in the destructor's Wipe.
    volatile uint8_t* p = bytes;
    for (size_t i = 0; i < n; ++i) p[i] = 0;
}

}  // namespace

void HdcpKeyData::Wipe() {
    WipeBytes(HdcpKeyBytes.data(), HdcpKeyBytes.size());
    WipeBytes(HdcpKeyValues.data(), HdcpKeyValues.size());
}

uint32_t HdcpKeyData::Sum() const {
    uint32_t sum = 0;
    // At most 376 bytes of 255 give 95,880, so the 32-bit sum cannot overflow.
    for (uint8_t b : HdcpKeyBytes) sum += b;
    for (uint8_t b : HdcpKeyValues) sum += b;
    return sum;
}

}  // namespace vex
