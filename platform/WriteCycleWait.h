#pragma once
// The write cycle of a serial EEPROM: after the STOP of a write it stores
// what it took and acknowledges no addressing until it is done (up to 5 ms
// on a 24C02-class part, 10 ms on some). A master waits it out by
// acknowledge polling: it addresses the part until the part answers. Every
// bit-banged master of the tree polls through this one bound.

#include <cstdint>
#include <functional>

namespace platform {

class Clock;

// Tries, a pause apart on the clock, well past the longest write cycle.
inline constexpr int kWriteCyclePollTries = 50;
inline constexpr uint32_t kWriteCyclePollPauseMs = 1;

// Calls addressAcknowledged (one addressing of the part by the caller's
// master: START, the address byte, STOP) until it returns true; false when
// it never did within the bound.
bool WaitOutWriteCycle(Clock& clock, const std::function<bool()>& addressAcknowledged);

}  // namespace platform
