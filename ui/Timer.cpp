/*
 * Wraps a QTimer. Restart starts or stops it whenever the switch or the interval changes,
 * StartInterval restarts it and counts the start, and Ticked runs OnTimer on each timeout. With a
 * clock, the tick of each start and each timeout is noted so RemainingMs can measure from it.
 */
#include "ui/Timer.h"

#include <algorithm>

#include "platform/Clock.h"

namespace ui {

Timer::Timer() : Timer(1000, true) {}

Timer::Timer(int intervalMs, bool enabled, platform::Clock* clock)
    : clock_(clock), interval_(std::max(intervalMs, 0)), enabled_(enabled) {
    // PreciseTimer asks Qt for millisecond accuracy.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Ticked(); });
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

int Timer::RemainingMs() const {
    if (!Running()) return -1;
    if (!clock_) return timer_.remainingTime();
    // Unsigned difference: right across the wrap of the tick count.
    const uint32_t elapsed = clock_->TickCount() - intervalStartTick_;
    // For example, interval 1000, start tick 0xFFFFFF00 and now 0x00000100 give elapsed 512, so
    // 488 remain.
    return elapsed >= static_cast<uint32_t>(interval_) ? 0 : interval_ - static_cast<int>(elapsed);
}

bool Timer::Fire() {
    if (!Running()) return false;
    // The interval restarts before OnTimer runs, so the handler sees a fresh interval and may
    // change it.
    StartInterval();
    if (OnTimer) OnTimer();
    return true;
}

void Timer::Restart() {
    if (Running()) {
        StartInterval();
    } else {
        timer_.stop();
    }
}

void Timer::StartInterval() {
    timer_.start(interval_);
    if (clock_) intervalStartTick_ = clock_->TickCount();
    ++starts_;
}

void Timer::Ticked() {
    // The next interval runs from this tick.
    if (clock_) intervalStartTick_ = clock_->TickCount();
    if (OnTimer) OnTimer();
}

}  // namespace ui
