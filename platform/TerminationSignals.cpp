#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <iterator>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler works with, the one state a signal handler cannot do
// without: the installed object's pipe and the requests to end so far. Only
// lock-free atomics may be touched there.
std::atomic<int> signalPipe{-1};
std::atomic<int> endRequests{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnEndSignal(int number) {
    const int savedErrno = errno;
    if (number != SIGHUP && endRequests.fetch_add(1) >= 1) {
        // The second request: the default action, once this handler returns
        // (the signal is blocked until then).
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
        raise(number);
    } else if (const int pipe = signalPipe.load(); pipe >= 0) {
        const char byte = static_cast<char>(number);
        // A full pipe already holds a request; nothing is lost.
        [[maybe_unused]] const ssize_t put = write(pipe, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

struct TerminationSignals::Replaced {
    struct sigaction ends[std::size(kEndSignals)];
    struct sigaction brokenPipe;
};

TerminationSignals::TerminationSignals() {
    assert(signalPipe.load() < 0 && "one TerminationSignals at a time");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    replaced_ = std::make_unique<Replaced>();
    endRequests.store(0);
    signalPipe.store(writeEnd_);

    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : kEndSignals) sigaddset(&action.sa_mask, number);
    // Calls the signal interrupts go on where they can: a run's read or
    // write is not failed by a signal meant to end the program after it.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
        // A signal ignored from the start stays ignored: SIGHUP under nohup,
        // SIGINT in a program a script started in the background.
        ::sigaction(kEndSignals[i], nullptr, &replaced_->ends[i]);
        if (replaced_->ends[i].sa_handler != SIG_IGN) ::sigaction(kEndSignals[i], &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &replaced_->brokenPipe);
}

TerminationSignals::~TerminationSignals() {
    if (readEnd_ < 0) return;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &replaced_->ends[i], nullptr);
    ::sigaction(SIGPIPE, &replaced_->brokenPipe, nullptr);
    signalPipe.store(-1);
    ::close(readEnd_);
    ::close(writeEnd_);
}

std::vector<int> TerminationSignals::Take() {
    std::vector<int> received;
    if (readEnd_ < 0) return received;
    char bytes[64];
    for (;;) {
        const ssize_t got = ::read(readEnd_, bytes, sizeof bytes);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) received.push_back(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return received;  // nothing more for now (EAGAIN)
    }
}

}  // namespace platform
