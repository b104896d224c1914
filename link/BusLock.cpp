#include "link/BusLock.h"

namespace vex {

void BusLock::lock() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id());
}

void BusLock::unlock() {
    if (--depth_ > 0) {
        mutex_.unlock();
        return;
    }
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

}  // namespace vex
