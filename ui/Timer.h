#pragma once
// A window timer: OnTimer runs every Interval milliseconds while Enabled, on
// the user-interface thread between other events. An interval of 0 never
// fires. Switching on a timer that already runs, or setting the interval it
// already has, does not restart its interval; setting another interval while
// it runs starts the new one from now.
//
// Firing is Qt's. Given a clock, the timer measures the time left of its
// interval on that clock instead, so tests can move time by hand.

#include <QTimer>
#include <cstdint>

#include "ui/Control.h"

namespace platform {
class Clock;
}

namespace ui {

class Timer {
public:
    // Interval 1000 ms, switched on.
    Timer();
    // The clock, when given, must outlive the timer.
    explicit Timer(int intervalMs, bool enabled, platform::Clock* clock = nullptr);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_; }
    // A negative interval counts as 0.
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Switched on with an interval above 0.
    bool Running() const { return enabled_ && interval_ > 0; }
    // Milliseconds to the next tick; -1 when not running. With a clock:
    // the interval less the time since it started on that clock, at least 0.
    int RemainingMs() const;
    // How often the interval started afresh: switched on, given another
    // interval while on, or Fire(). The ticks of a running timer keep its
    // rhythm and do not count.
    int Starts() const { return starts_; }

    // The interval elapses now: when running, restarts the interval and runs
    // OnTimer; returns whether it did. Lets tests tick without waiting.
    bool Fire();

    Handler OnTimer;

private:
    void Restart();
    void StartInterval();
    void Ticked();

    QTimer timer_;
    platform::Clock* clock_;
    int interval_;
    bool enabled_;
    uint32_t intervalStartTick_ = 0;
    int starts_ = 0;
};

}  // namespace ui
