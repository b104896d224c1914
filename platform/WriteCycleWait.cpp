#include "platform/WriteCycleWait.h"

#include "platform/Clock.h"

namespace platform {

bool WaitOutWriteCycle(Clock& clock, const std::function<bool()>& addressAcknowledged) {
    for (int attempt = 0; attempt < kWriteCyclePollTries; ++attempt) {
        if (addressAcknowledged()) return true;
        clock.Sleep(kWriteCyclePollPauseMs);
    }
    return false;
}

}  // namespace platform
