#include "ui/Timer.h"

#include <algorithm>

namespace ui {

Timer::Timer() : Timer(1000, true) {}

Timer::Timer(int intervalMs, bool enabled) : interval_(std::max(intervalMs, 0)), enabled_(enabled) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer();
    });
    Restart();
}

void Timer::SetInterval(int ms) {
    ms = std::max(ms, 0);
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

int Timer::RemainingMs() const { return Running() ? timer_.remainingTime() : -1; }

bool Timer::Fire() {
    if (!Running()) return false;
    timer_.start(interval_);
    if (OnTimer) OnTimer();
    return true;
}

void Timer::Restart() {
    if (Running()) {
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

}  // namespace ui
