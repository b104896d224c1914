/*
 * Implements the recursive bus lock. The nesting depth is counted under the mutex. The outermost
 * acquire records the owner and runs the begin hook; the outermost release runs the end hook and
 * clears the owner. Actions queued during a hold run only after the final unlock.
 */
#include "link/BusLock.h"

#include <utility>

namespace vex {

void BusLock::lock() {
    mutex_.lock();
    // Only the outermost acquire (depth 0 to 1) numbers a new hold, sets the owner and runs the
    // begin hook.
    if (depth_++ == 0) {
        ++holds_;
        owner_.store(std::this_thread::get_id());
        if (holdBegins_) holdBegins_();
    }
}

void BusLock::unlock() {
    // The end of the hold still runs under it (it may take the lock again).
    if (depth_ == 1 && holdEnds_) holdEnds_();
    if (--depth_ > 0) {
        mutex_.unlock();
        return;
    }
    // The owner is cleared and the queue taken while the mutex is still held. The actions run
    // after the unlock, so they find the lock free and may take it themselves.
    owner_.store(std::thread::id{});
    std::vector<std::function<void()>> actions;
    actions.swap(pending_);
    mutex_.unlock();
    for (auto& action : actions) action();
}

void BusLock::AfterRelease(std::function<void()> action) {
    if (!HeldByThisThread()) {
        action();
        return;
    }
    pending_.push_back(std::move(action));
}

void BusLock::SetHoldHooks(std::function<void()> begin, std::function<void()> end) {
    holdBegins_ = std::move(begin);
    holdEnds_ = std::move(end);
}

}  // namespace vex
