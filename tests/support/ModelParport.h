#pragma once
// A model of the kernel's ppdev port, for the ppdev backend's system calls
// (platform::PpdevCalls) where no ppdev device can be opened: the programs'
// hardware path (platform/PpdevPortIo.cpp) run on a bench.
//
// As the kernel shares a parallel port between the files opened on it: one
// holder at a time; a claimant that finds the port held is queued and
// sleeps until the port is handed to it or a signal ends the sleep (EINTR,
// the file left queued); a release hands the port to the first queued file,
// whether or not it still waits; closing a file leaves the queue and lets go
// of a port it was handed; a register request outside a claim fails
// (EINVAL). As ppdev does, every request of every file runs under one lock,
// so a claimant asleep keeps every other file's requests (the holder's
// release too) waiting until its sleep ends.
//
// Behind the registers, the simulated board's port when one is given
// (claimed from it while a file holds the port), else three latches with
// the status register reading 0x80. "Another program" is a file the test
// opens itself (OtherClaims), held from any thread.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/PortIo.h"
#include "platform/PpdevCalls.h"

namespace testing_support {

class ModelParport final : public platform::PpdevCalls {
public:
    explicit ModelParport(platform::PortIo* wiring = nullptr, uint16_t base = 0x378);
    ~ModelParport() override;
    ModelParport(const ModelParport&) = delete;
    ModelParport& operator=(const ModelParport&) = delete;

    int Open(const std::string& device) override;
    void Close(int fd) override;
    int Request(int fd, unsigned long request, unsigned char* byte) override;

    // Another program: its own file, claimed (sleeping while the port is
    // held) and released by the test; -1 when the claim was interrupted.
    int OtherClaims();
    void OtherReleases(int fd);

    size_t Queued();
    // A file holds the port.
    bool Held();
    // The port is handed to a file whose program claims nothing: nobody
    // else gets it until that file is closed.
    bool HeldByNobodyClaiming();
    // Claims made again on a file that was still queued: the kernel links
    // such a file into its list a second time (to itself), and the list
    // keeps pointing at it after the file is closed.
    int QueuedTwice();
    // Every PPCLAIM made, and the register requests refused for a file
    // without the port.
    int Claims();
    int RefusedRequests();

private:
    struct File {
        std::array<int, 2> wake{-1, -1};
        bool claimed = false;
    };

    static int Fail(int code);
    int ClaimLocked(int fd, std::unique_lock<std::mutex>& lock);
    int RegisterLocked(unsigned long request, unsigned char* byte);
    void HandOnLocked();

    platform::PortIo* wiring_;
    uint16_t base_;
    // ppdev's one lock around every request; a claim sleeps holding it.
    std::mutex requests_;
    // The model's own state, never held while a claim sleeps.
    std::mutex mutex_;
    std::map<int, File> files_;
    std::deque<int> queue_;
    int nextFd_ = 100;
    int holder_ = -1;
    int queuedTwice_ = 0;
    int claims_ = 0;
    int refused_ = 0;
    unsigned char data_ = 0;
    unsigned char control_ = 0;
};

}  // namespace testing_support
