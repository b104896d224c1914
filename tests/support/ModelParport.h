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
// The kernel's state lives in a folder: models made on the same folder, in
// one process or in several, are one port, its one lock held across them
// (each process a program on the machine's port). Without a folder the
// model's port is its own. The folder also holds the device's node the
// programs claim the port on between them (OpenNode).
//
// Behind the registers, the simulated board's port when one is given
// (claimed from it while a file of this model holds the port), else three
// latches with the status register reading 0x80. "Another program" is a
// file the test opens itself (OtherClaims), held from any thread: one
// outside the tool set, which claims the port without the node's claim.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/PortIo.h"
#include "platform/PpdevCalls.h"

namespace testing_support {

class TempFolder;

class ModelParport final : public platform::PpdevCalls {
public:
    explicit ModelParport(platform::PortIo* wiring = nullptr, uint16_t base = 0x378,
                          const std::filesystem::path& shared = {});
    ~ModelParport() override;
    ModelParport(const ModelParport&) = delete;
    ModelParport& operator=(const ModelParport&) = delete;

    int Open(const std::string& device) override;
    void Close(int fd) override;
    int Request(int fd, unsigned long request, unsigned char* byte) override;
    int OpenNode(const std::string& device) override;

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
    // This model's requests that found ppdev's lock kept by a claim asleep
    // (of any file, in any process) and waited for that sleep to end: a
    // program frozen behind another's claim. A request is counted once,
    // however many sleeps it waits out, so a holder counted twice was
    // served between two of them.
    int RequestsBehindASleepingClaim();
    // The longest time this model's files went without a request done, from
    // the end of one to the end of the next (a request waiting for ppdev's
    // lock or a claim waiting for the port keeps its program frozen), since
    // the first request after MeasurePauses.
    void MeasurePauses();
    std::chrono::milliseconds LongestPause();

    static constexpr size_t kMaxQueued = 64;

private:
    // The kernel's state, in the folder's file "kernel", mapped shared.
    // Descriptors start at 100: 0 is no file.
    struct Kernel {
        int nextFd;
        int holder;
        int holderClaimed;
        int queued;
        std::array<int, kMaxQueued> queue;
        int claimsAsleep;  // now
        int claimSleeps;   // ever begun
    };
    // What a request that found ppdev's lock kept saw of the claims' sleeps.
    struct SleepsSeen {
        bool asleep;
        int begun;
    };

    static int Fail(int code);
    // The model's state, across processes (the file's flock) and threads;
    // never held while a claim sleeps.
    void LockState();
    void UnlockState();
    // ppdev's lock; what was seen when it had to be waited for.
    std::optional<SleepsSeen> LockRequests();
    void UnlockRequests();
    int ClaimLocked(int fd);
    int RegisterLocked(unsigned long request, unsigned char* byte);
    void HandOnLocked();
    void LeaveQueueLocked(int fd);
    bool QueuedLocked(int fd) const;
    void NoteRequestDone();

    platform::PortIo* wiring_;
    uint16_t base_;
    std::unique_ptr<TempFolder> own_;
    std::filesystem::path folder_;
    // ppdev's one lock around every request: this process's threads, then
    // the processes (flock of the folder's file "requests").
    std::mutex requests_;
    int requestsFd_ = -1;
    std::mutex mutex_;
    int kernelFd_ = -1;
    Kernel* kernel_ = nullptr;
    std::set<int> open_;  // this model's files; guarded by mutex_
    int queuedTwice_ = 0;
    int claims_ = 0;
    int refused_ = 0;
    int behindSleepingClaim_ = 0;
    unsigned char data_ = 0;
    unsigned char control_ = 0;

    std::mutex pauseMutex_;
    bool measuring_ = false;
    std::chrono::steady_clock::time_point lastDone_{};
    std::chrono::steady_clock::duration longest_{};
};

// A program's port on the machine as its main opens it: the ppdev backend
// on a model shared through `folder`, in front of `wiring`.
struct PpdevOnModel {
    PpdevOnModel(platform::PortIo* wiring, const std::filesystem::path& folder)
        : kernel(wiring, 0x378, folder), port(platform::OpenPpdevPortIo("/dev/parport0", 0x378, kernel).port) {}
    ModelParport kernel;
    std::unique_ptr<platform::PortIo> port;
};

}  // namespace testing_support
