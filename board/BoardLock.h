#pragma once
// The lock a simulated device takes around its work on the board: the whole
// board's lock when the device is part of a SimBoard, else one of its own, so
// the device also works alone in a test. Recursive, so a device path may call
// another that takes it too.

#include <mutex>

namespace board {

class BoardLock {
public:
    // Without a shared lock the device uses one of its own.
    explicit BoardLock(std::recursive_mutex* shared = nullptr) : mutex_(shared != nullptr ? shared : &own_) {}
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock(*mutex_); }

private:
    std::recursive_mutex own_;
    std::recursive_mutex* mutex_;
};

}  // namespace board
