#pragma once
// The bus timing of the probe's I2C masters: busy-loop delays whose loop
// counts are measured once per speed change. The half-bit delay is
// IicSpeed x 5 microseconds and the long delay six half-bits, whatever the
// processor; speed 0 makes every delay empty. The loop itself sits behind
// DelayLoop, so tests run it as virtual time on a ManualClock with a trace.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Clock;
class ManualClock;
}  // namespace platform

namespace probe {

class DelayLoop {
public:
    virtual ~DelayLoop() = default;
    // Counts a loop variable up from 1 until it reaches turns.
    virtual void Spin(int32_t turns) = 0;
};

// The real delay: a loop the compiler may not remove, with no system call.
class BusyDelayLoop final : public DelayLoop {
public:
    void Spin(int32_t turns) override;
};

// Each turn advances the clock by one microsecond and each spin enters the
// trace as "w<turns>", between the port accesses a test records there.
class VirtualDelayLoop final : public DelayLoop {
public:
    VirtualDelayLoop(platform::ManualClock& clock, std::vector<std::string>* trace);
    void Spin(int32_t turns) override;

private:
    platform::ManualClock& clock_;
    std::vector<std::string>* trace_;
};

class Iic {
public:
    Iic(platform::Clock& clock, DelayLoop& loop);

    int16_t IicSpeed = 0;
    int32_t BitDelayCount = 0;
    int32_t LongDelayCount = 0;

    // Measures the loop turns of 5 microseconds (about 20 ms) and sets the
    // counts for IicSpeed.
    void CalibrateDelay();
    void BitDelay();
    void Delay();
    void LongDelay();
    void LongDelay26();
    void LongDelay101();
    void LongDelay201();

    // The clock the delays are measured on, for waits that sleep.
    platform::Clock& WaitClock() { return clock_; }

private:
    platform::Clock& clock_;
    DelayLoop& loop_;
};

}  // namespace probe
