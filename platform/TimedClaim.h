#pragma once
// A claim that sleeps until it is granted (the printer port's PPCLAIM, the
// simulated port's lock between processes), given a time bound: a program
// waits a few seconds for a port another program holds, then tells the user
// instead of hanging.

#include <chrono>
#include <functional>

namespace platform {

enum class TimedClaimResult { Granted, TimedOut, Failed };

// Runs `claim` (0 when granted, else -1 with errno) for at most `bound`.
// The sleep is ended by a timer signal aimed at the calling thread alone
// (the debug monitor's worker claims too); its handler does nothing and does
// not restart the call, so the call returns EINTR. The timer repeats after
// the bound, so a signal that lands just before the call starts its sleep is
// followed by another. A call interrupted before the bound (another signal)
// is made again. `error` gets errno of a Failed call.
TimedClaimResult ClaimWithin(std::chrono::milliseconds bound, const std::function<int()>& claim, int& error);

// What is left until deadline, rounded up so a bound is waited whole; 0 once
// it has passed. For a claim made in steps within one bound.
std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace platform
