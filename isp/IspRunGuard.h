#pragma once
// One ISP run at a time, program-wide. A run holds the guard from its start
// to its end; a start asked for meanwhile (the run button, Space, the hot
// key or the main window's "ISP" panel reached while the run waits in a
// message box) finds it taken and does nothing.

#include "context/IspCoordinator.h"

namespace vex {

class IspRunGuard {
public:
    explicit IspRunGuard(IspCoordinator& coordinator)
        : coordinator_(coordinator), acquired_(!coordinator.IspRunActive) {
        if (acquired_) coordinator_.IspRunActive = true;
    }
    ~IspRunGuard() {
        if (acquired_) coordinator_.IspRunActive = false;
    }
    IspRunGuard(const IspRunGuard&) = delete;
    IspRunGuard& operator=(const IspRunGuard&) = delete;

    // False when another run was already in progress: return at once.
    bool Acquired() const { return acquired_; }

private:
    IspCoordinator& coordinator_;
    const bool acquired_;
};

}  // namespace vex
