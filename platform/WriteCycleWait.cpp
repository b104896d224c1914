#include "platform/WriteCycleWait.h"

#include "platform/Clock.h"

namespace platform {

WriteCycleDeadline::WriteCycleDeadline(Clock& clock) : clock_(clock), start_(clock.TickCount()) {}

bool WriteCycleDeadline::Retry(const std::function<bool()>& attempt) {
    for (;;) {
        if (attempt()) return true;
        // No try after the bound, and no pause before none.
        if (clock_.TickCount() - start_ + kWriteCyclePollPauseMs >= kWriteCycleBoundMs) return false;
        clock_.Sleep(kWriteCyclePollPauseMs);
    }
}

bool RetryWithinWriteCycle(Clock& clock, const std::function<bool()>& attempt) {
    return WriteCycleDeadline(clock).Retry(attempt);
}

bool WaitOutWriteCycle(Clock& clock, const std::function<bool()>& addressAcknowledged) {
    for (int attempt = 0; attempt < kWriteCyclePollTries; ++attempt) {
        if (addressAcknowledged()) return true;
        clock.Sleep(kWriteCyclePollPauseMs);
    }
    return false;
}

}  // namespace platform
