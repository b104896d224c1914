#pragma once
// The claim the programs of this tool set make between them on one file:
// the simulated port's lock file, the ppdev port's device node. One holder
// at a time; a claimant waits (at most its time bound) until the holder
// lets go and then has it, also when the holder claims again at once (the
// debug monitor lets go and claims every few milliseconds): a claim first
// passes a turnstile that a waiting claimant keeps shut, so the holder's
// next claim queues behind the waiting one. A process that ends lets go
// with it. Open-file-description byte locks (F_OFD_SETLKW): byte 0 the
// turnstile, byte 1 the claim; the descriptor must be open for writing.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/PortIo.h"
#include "platform/TimedClaim.h"

namespace platform {

// Claims on fd within bound: Granted, TimedOut while another program holds
// it, Failed (error: errno) when the file takes no lock.
TimedClaimResult ClaimBetweenPrograms(int fd, std::chrono::milliseconds bound, int& error);
void ReleaseBetweenPrograms(int fd);

// The claim through a lock file of its own (the simulated board's port).

class LockFileClaim {
public:
    // The file is made (owner only) at the first claim. In a folder of this
    // user's own, a file there this user may neither open nor owns (made by
    // a program run as root) is replaced.
    explicit LockFileClaim(std::filesystem::path file);
    ~LockFileClaim();
    LockFileClaim(const LockFileClaim&) = delete;
    LockFileClaim& operator=(const LockFileClaim&) = delete;

    PortClaimResult Claim(std::chrono::milliseconds bound);
    void Release();
    bool Held() const { return held_; }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace platform
