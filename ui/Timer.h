#pragma once
// A window timer: OnTimer runs every Interval milliseconds while Enabled, on
// the user-interface thread between other events. An interval of 0 never
// fires. Switching on a timer that already runs, or setting the interval it
// already has, does not restart its interval; setting another interval while
// it runs starts the new one from now.

#include <QTimer>

#include "ui/Control.h"

namespace ui {

class Timer {
public:
    // Interval 1000 ms, switched on.
    Timer();
    explicit Timer(int intervalMs, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_; }
    // A negative interval counts as 0.
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Switched on with an interval above 0.
    bool Running() const { return enabled_ && interval_ > 0; }
    // Milliseconds to the next tick; -1 when not running.
    int RemainingMs() const;

    // The interval elapses now: when running, restarts the interval and runs
    // OnTimer; returns whether it did. Lets tests tick without waiting.
    bool Fire();

    Handler OnTimer;

private:
    void Restart();

    QTimer timer_;
    int interval_;
    bool enabled_;
};

}  // namespace ui
