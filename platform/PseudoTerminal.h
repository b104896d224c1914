#pragma once
// The master side of a pseudo-terminal in raw mode, for code that plays the
// far end of a serial line: the other side opens SlavePath() as its serial
// port, and bytes pass untouched both ways. One thread waits, reads and
// writes; any other thread may call Wake() to end those waits.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class PseudoTerminal {
public:
    enum class Event {
        Input,     // bytes from the slave side wait to be read
        HungUp,    // the slave side was open and is closed now
        Woken,     // Wake() was called (or the wait itself failed: stop all the same)
        TimedOut,
    };

    // Throws std::runtime_error naming the step and the reason when no
    // pseudo-terminal can be made.
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    const std::string& SlavePath() const { return slavePath_; }

    // Waits up to timeoutMs (negative: no limit) for input, a hang-up or a
    // wake. A wake comes first, then input. While the slave side stays
    // closed, HungUp is reported at once on every call.
    Event Wait(int timeoutMs);

    // Reads up to n waiting bytes without blocking; 0 when none wait or the
    // slave side is closed.
    int Read(uint8_t* buffer, int n);

    // Writes all n bytes, waiting for room when the line is full. false when
    // a wake or a hang-up of the slave side ends the wait for room, or the
    // write fails; the bytes not written are then lost, as on a wire.
    bool WriteAll(const uint8_t* bytes, size_t n);

    // Keeps the slave side open here too until the terminal is destroyed:
    // the line's number stays taken, so no pseudo-terminal made later (in
    // this process or another) is given SlavePath() while the other side may
    // still open it, also after Close(). Call it before the other side first
    // opens the line. A held line never counts as closed: Wait() reports no
    // hang-up, and bytes written while nobody listens wait on the slave side.
    // Throws std::runtime_error when the slave side cannot be opened.
    void HoldLine();

    // Closes this side of the line for good, as a port that is pulled out:
    // the slave side hangs up and its device goes away (for good on a held
    // line). Only the thread that waits, reads and writes may call it, and
    // it uses the terminal no more afterwards.
    void Close();

    // Ends every wait, now and later: once woken the terminal stays woken.
    // Safe from any thread.
    void Wake();

    // Waits up to ms for a wake; true when there was one.
    bool WokenWithin(int ms);

private:
    int master_ = -1;
    int held_ = -1;  // HoldLine's handle on the slave side
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
};

}  // namespace platform
