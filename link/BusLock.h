#pragma once
// The one lock of the bus. Every entry point of the board link holds it for
// its whole run, so transfers of the user-interface thread and of a worker
// never interleave. It is recursive (an operation calls others) and knows
// its owner, so code that must not run under it can check. What the link has
// to tell the user (a message box) waits until the outermost holder lets go:
// no window runs its event loop while the bus is held.
//
// The outermost hold is one bus operation: what a transport keeps for one
// operation (the printer port's claim from other programs) begins and ends
// with it (SetHoldHooks).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vex {

class BusLock {
public:
    void lock();
    void unlock();

    bool HeldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }

    // Which outermost hold this is: one number for the whole of one bus
    // operation, another for each later one. Read by the holder only.
    uint64_t HoldNumber() const { return holds_; }

    // Runs action once the outermost holder has released the lock, on that
    // thread; at once when this thread does not hold it.
    void AfterRelease(std::function<void()> action);

    // begin runs as the outermost hold starts, end as it ends, both under
    // the lock. Set once, before the lock is first taken.
    void SetHoldHooks(std::function<void()> begin, std::function<void()> end);

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;                               // guarded by mutex_
    uint64_t holds_ = 0;                          // guarded by mutex_
    std::vector<std::function<void()>> pending_;  // guarded by mutex_
    std::function<void()> holdBegins_;
    std::function<void()> holdEnds_;
};

}  // namespace vex
