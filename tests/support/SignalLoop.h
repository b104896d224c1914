#pragma once
// A program's answer to the signals that ask it to end, wired as every
// program's main wires it (platform/TerminationSignals, ui/SignalClose),
// around the test's own event loop; the test raises real signals in this
// process (std::raise, here or from the board in the middle of a run).

#include <QCoreApplication>
#include <QTimer>

#include <functional>

#include "platform/TerminationSignals.h"
#include "tests/support/DefaultSignalActions.h"
#include "ui/SignalClose.h"

namespace testing_support {

struct SignalLoop {
    ~SignalLoop() {
        // A signal answered outside the loop ended every loop to come; one
        // loop run here lets later tests of this process run theirs.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Runs `loop`, the program's event loop through signalClose (its Run, or
    // signalClose.Exec with its close), with `step` started from inside it
    // as a click would start it. Returns what `loop` returned, or -1 when
    // the loop was still running after 20 s (a close that does not end it
    // fails the test instead of hanging it).
    int Run(const std::function<int()>& loop, const std::function<void()>& step = {}) {
        bool hung = false;
        QTimer start;
        start.setSingleShot(true);
        if (step) QObject::connect(&start, &QTimer::timeout, step);
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [&hung] {
            hung = true;
            QCoreApplication::exit(1);
        });
        start.start(0);
        hang.start(20000);
        const int result = loop();
        return hung ? -1 : result;
    }

    DefaultSignalActions defaults;
    platform::TerminationSignals endSignals;
    ui::SignalClose signalClose{endSignals};
};

}  // namespace testing_support
