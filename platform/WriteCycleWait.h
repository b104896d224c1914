#pragma once
// The write cycle of a serial EEPROM: after the STOP of a write it stores
// what it took and acknowledges no addressing until it is done (up to 5 ms
// on a 24C02-class part, 10 ms on some). A master waits it out by
// acknowledge polling: it addresses the part until the part answers. Where
// no acknowledge can be seen, a read-back after the write is tried again
// until it reads as written. Every master of the tree polls, and every
// read-back after a write waits, within this one bound.

#include <cstdint>
#include <functional>

namespace platform {

class Clock;

// Acknowledge polling: tries, a pause apart on the clock, well past the
// longest write cycle (each try takes its own time on top).
inline constexpr int kWriteCyclePollTries = 50;
inline constexpr uint32_t kWriteCyclePollPauseMs = 1;
// How long a part may take to read back what was written, measured on the
// clock, as long as the polling's pauses add up to: well past the longest
// write cycle and an MCU's own write of its EEPROM (some 10 ms).
inline constexpr uint32_t kWriteCycleBoundMs = kWriteCyclePollTries * kWriteCyclePollPauseMs;
// The longest write cycle of a serial EEPROM.
inline constexpr uint32_t kLongestWriteCycleMs = 10;

// The bound, from the moment it is made, for one or several waits in a
// row (a verify that reads many blocks waits once in all, not per block).
class WriteCycleDeadline {
public:
    explicit WriteCycleDeadline(Clock& clock);
    // Calls attempt, a pause apart, until it returns true or a call that
    // began once the bound had passed did not; false when no call did. The
    // first call comes at once, also once the bound has passed, so a part
    // that answers at once costs nothing; a call that outlasts the bound is
    // followed by one more, which finds the part as the bound leaves it.
    bool Retry(const std::function<bool()>& attempt);

private:
    Clock& clock_;
    uint32_t start_;
};

// One wait within the bound from now (WriteCycleDeadline::Retry).
bool RetryWithinWriteCycle(Clock& clock, const std::function<bool()>& attempt);

// Acknowledge polling: addressAcknowledged (one addressing of the part by
// the caller's master: START, the address byte, STOP) until it returns
// true; false when it never did within the tries.
bool WaitOutWriteCycle(Clock& clock, const std::function<bool()>& addressAcknowledged);

}  // namespace platform
