#include "platform/TimedClaim.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// After the bound, the timer fires again this often until the call ends.
constexpr long kRepeatNs = 20'000'000;

int ClaimTimerSignal() { return SIGRTMIN + 4; }

void IgnoreClaimTimer(int) {}

// The handler is the process's, installed once: it does nothing, and
// without SA_RESTART the interrupted claim returns EINTR.
void InstallClaimTimerHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = IgnoreClaimTimer;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(ClaimTimerSignal(), &action, nullptr);
    });
}

timespec TimespecOf(std::chrono::nanoseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

// A timer aimed at this thread: first at the bound, then every kRepeatNs.
class ThreadTimer {
public:
    explicit ThreadTimer(std::chrono::nanoseconds bound) {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = ClaimTimerSignal();
#ifdef sigev_notify_thread_id
        event.sigev_notify_thread_id = ::gettid();
#else
        event._sigev_un._tid = ::gettid();
#endif
        created_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (!created_) return;
        itimerspec times{};
        // A bound of 0 would disarm the timer.
        times.it_value = TimespecOf(bound > std::chrono::nanoseconds(0) ? bound : std::chrono::nanoseconds(1));
        times.it_interval = TimespecOf(std::chrono::nanoseconds(kRepeatNs));
        ::timer_settime(timer_, 0, &times, nullptr);
    }
    ~ThreadTimer() {
        if (created_) ::timer_delete(timer_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    bool Created() const { return created_; }

private:
    timer_t timer_{};
    bool created_ = false;
};

}  // namespace

std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

TimedClaimResult ClaimWithin(std::chrono::milliseconds bound, const std::function<int()>& claim, int& error) {
    InstallClaimTimerHandler();
    sigset_t timerSignal;
    sigemptyset(&timerSignal);
    sigaddset(&timerSignal, ClaimTimerSignal());
    sigset_t before;
    ::pthread_sigmask(SIG_UNBLOCK, &timerSignal, &before);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    TimedClaimResult result = TimedClaimResult::Failed;
    {
        const ThreadTimer timer(bound);
        if (!timer.Created()) {
            error = errno;
        } else {
            for (;;) {
                if (claim() == 0) {
                    result = TimedClaimResult::Granted;
                    break;
                }
                if (errno != EINTR) {
                    error = errno;
                    break;
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    result = TimedClaimResult::TimedOut;
                    break;
                }
            }
        }
    }
    // The timer is gone and the signal was unblocked throughout: none of
    // it is left pending to interrupt a later call.
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

}  // namespace platform
