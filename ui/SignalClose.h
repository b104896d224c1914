#pragma once
// A signal that asks the program to end (platform/TerminationSignals),
// answered on the user-interface thread as the user closing the program's
// main window. The pipe is watched from the moment this object exists, in
// every event loop, a modal box's and a run's ProcessMessages included, so
// what a signal does depends on where the program is:
// - while a close is given (Exec's loop, from the main window's show to its
//   close): that close runs, the program's own, as a click on the window's
//   close box would run it: at the loop, or in the middle of a run at its
//   next ProcessMessages (a run that never yields finishes first). The run
//   ends as it ends on a close, and the loop ends once it has returned;
// - while a modal window's close is given (CloseWith): the boxes shown are
//   answered, then that close runs;
// - before (start-up) and after (the program's end): the event loops
//   running end, and every one started later ends at once (a box answered as
//   by Escape, a modal window as by its close box); Exec then runs the close
//   at once and returns without the loop.
// Later signals add nothing, but a second SIGTERM or SIGINT ends the process
// at once (in the handler).

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {
class TerminationSignals;
}

namespace ui {

class SignalClose : public QObject {
public:
    // Needs the application object.
    explicit SignalClose(platform::TerminationSignals& endSignals);
    ~SignalClose() override;
    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

    // A signal asked the program to end, one still unanswered included.
    bool Asked();

    // The close a signal runs from now on, for a modal window that waits
    // on work it does not end itself (drvprep's progress window, whose
    // close waits for its worker): the boxes shown then (Qt dialogs run
    // modally, a message box the work waits on) are first answered as by
    // Escape, so the work goes on to where the close can end it. Nothing:
    // the loops running end.
    void CloseWith(std::function<void()> close);

    // Runs the application's event loop with closeMainWindow as a signal's
    // close, until the main window closes; returns the loop's result. A
    // signal that came before runs the close at once, and the loop does not
    // run (0).
    int Exec(std::function<void()> closeMainWindow);

private:
    void Answer();

    platform::TerminationSignals& signals_;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> close_;
    bool closeAnswersBoxes_ = false;  // the close given by CloseWith
    bool asked_ = false;
};

}  // namespace ui
