#pragma once
// SIGTERM, SIGINT and SIGHUP at their default actions for the scope, as a
// program started from a terminal has them: a test run started in the
// background by a script has SIGINT ignored, which the programs keep.

#include <signal.h>

namespace testing_support {

class DefaultSignalActions {
public:
    DefaultSignalActions() {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &fallback, &before_[i]);
    }
    ~DefaultSignalActions() {
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
    }
    DefaultSignalActions(const DefaultSignalActions&) = delete;
    DefaultSignalActions& operator=(const DefaultSignalActions&) = delete;

private:
    static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before_[3];
};

}  // namespace testing_support
