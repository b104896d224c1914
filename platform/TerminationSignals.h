#pragma once
// The signals that ask a program to end: SIGTERM (a logout, `kill`), SIGINT
// (Ctrl+C in the terminal it was started from) and SIGHUP (that terminal
// closed). Each program answers them as the user closing its main window,
// so that a run in progress ends as it ends then (the part protected, out
// of ISP mode, files whole); the handler itself only writes the signal's
// number to a pipe, and the user-interface thread, which watches the pipe
// (ui/SignalClose), runs the program's own close.
//
// A second SIGTERM or SIGINT ends the process at once, by the signal's
// default action, for a user who will not wait for the run. SIGHUP never
// does: an ending session sends it right behind its SIGTERM.
//
// While installed, SIGPIPE is ignored: a program whose standard error went
// into a pipeline that the same Ctrl+C ended finishes its run instead of
// dying at its next warning line (a write there fails instead). Programs
// started from here get its default back (platform/StartProgram).
//
// A signal this process was started with ignored stays ignored (SIGHUP
// under nohup, SIGINT in a program a script started in the background).
//
// One object at a time, made first thing in main, before any window, so
// that no signal is lost; it puts back the actions it replaced when it goes.
// Without a pipe (no descriptors left) nothing is installed and the signals
// keep their default action.

#include <memory>
#include <vector>

namespace platform {

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The pipe's end to watch for reading; -1 when nothing was installed.
    int WatchedDescriptor() const { return readEnd_; }
    // The signals received since the last call, in order, without waiting.
    std::vector<int> Take();

private:
    struct Replaced;  // the actions in place before, put back at the end
    std::unique_ptr<Replaced> replaced_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

}  // namespace platform
