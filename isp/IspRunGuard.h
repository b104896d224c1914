#pragma once
// One ISP run at a time, program-wide. A run holds the guard from its start
// to its end; a start asked for meanwhile (the run button, Space, the hot
// key or the main window's "ISP" panel reached while the run waits in a
// message box) finds it taken and does nothing.

#include "context/VexContext.h"

namespace vex {

class IspRunGuard {
public:
    explicit IspRunGuard(VexContext& app) : app_(app), acquired_(!app.IspRunActive) {
        if (acquired_) app_.IspRunActive = true;
    }
    ~IspRunGuard() {
        if (acquired_) app_.IspRunActive = false;
    }
    IspRunGuard(const IspRunGuard&) = delete;
    IspRunGuard& operator=(const IspRunGuard&) = delete;

    // False when another run was already in progress: return at once.
    bool Acquired() const { return acquired_; }

private:
    VexContext& app_;
    const bool acquired_;
};

}  // namespace vex
