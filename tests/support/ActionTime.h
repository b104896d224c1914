#pragma once
// How long an action kept its user waiting on a bench whose delays run on a
// virtual clock: the real time it took (a claim of the port another process
// holds waits in real time) plus the time its busy-waits and sleeps took on
// the virtual clock. An action refused beside another program's hold must
// be told within a second of the claim's bound (kRefusalToldWithin).

#include <chrono>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/SharedPort.h"

namespace testing_support {

inline constexpr std::chrono::milliseconds kRefusalToldWithin =
    platform::SharedPort::kClaimBound + std::chrono::seconds(1);

class ActionTime {
public:
    explicit ActionTime(platform::ManualClock& clock)
        : clock_(clock), realStart_(std::chrono::steady_clock::now()), virtualStartUs_(VirtualUs()) {}

    std::chrono::microseconds Elapsed() {
        const auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - realStart_);
        return real + std::chrono::microseconds(VirtualUs() - virtualStartUs_);
    }

private:
    // The manual clock's counter runs in microseconds.
    int64_t VirtualUs() { return clock_.PerformanceCounter() * 1'000'000 / clock_.PerformanceFrequency(); }

    platform::ManualClock& clock_;
    std::chrono::steady_clock::time_point realStart_;
    int64_t virtualStartUs_;
};

}  // namespace testing_support
