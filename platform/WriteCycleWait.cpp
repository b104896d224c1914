#include "platform/WriteCycleWait.h"

#include "platform/Clock.h"

namespace platform {

WriteCycleDeadline::WriteCycleDeadline(Clock& clock) : clock_(clock), start_(clock.TickCount()) {}

bool WriteCycleDeadline::Retry(const std::function<bool()>& attempt) {
    for (;;) {
        // A try may take longer than the bound (many bytes over a slow
        // link), and its first bytes are read as the part was when it began:
        // the last try is one that began once the part had had the bound.
        const bool last = clock_.TickCount() - start_ >= kWriteCycleBoundMs;
        if (attempt()) return true;
        if (last) return false;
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
