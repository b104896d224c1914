#pragma once
// The board MCU at the far end of the RS-232 link: it answers the PC's
// five-byte frames on a pseudo-terminal, so the real termios code of the link
// opens DevicePath() as its COM port. A worker thread assembles the frames
// and carries them out on the MCU:
//   5A 01 02 03 04             halt
//   5B 04 03 02 01             run
//   5C addr reg count flag     read count registers; reply 5C and the values
//   5D addr reg value flag     write one register; no reply
// The worker carries out each frame under the board lock. Anyone else who
// touches the MCU, its bus or its devices while the peer runs (a test setting
// registers up, another simulated link) holds the same lock: pass the board's
// to the constructor, or take the peer's with LockBoard().

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardLock.h"
#include "board/BoardMcu.h"
#include "platform/PseudoTerminal.h"

namespace board {

class McuSerialPeer {
public:
    using Frame = std::array<uint8_t, 5>;

    // Throws std::runtime_error when no pseudo-terminal can be made. Without
    // a boardLock the peer uses a lock of its own.
    explicit McuSerialPeer(BoardMcu& mcu, std::recursive_mutex* boardLock = nullptr);
    McuSerialPeer(const McuSerialPeer&) = delete;
    McuSerialPeer& operator=(const McuSerialPeer&) = delete;
    ~McuSerialPeer();

    // The pseudo-terminal's slave side, for the PC to open.
    std::string DevicePath() const { return pty_.SlavePath(); }

    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockBoard() const { return boardLock_.Hold(); }

    // Every frame received so far, carried out or not, in order.
    std::vector<Frame> ReceivedFrames() const;
    void ClearReceivedFrames();
    // Waits until at least count frames were received and carried out.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;

    // Not connected to the MCU (a cable to nowhere): frames are still
    // received and listed, but none is carried out or answered.
    void SetConnected(bool connected) { connected_ = connected; }

    // Faults, applied to each reply from the next frame on.
    void SetSilent(bool silent) { silent_ = silent; }
    // Only the first `bytes` bytes of each reply; negative sends it whole.
    void SetShortReply(int bytes) { shortReply_ = bytes; }
    void SetLateReply(int ms) { lateReplyMs_ = ms; }
    // Appends `count` junk bytes to each reply.
    void SetExtraBytes(int count) { extraBytes_ = count; }
    // The port goes away once `frames` more frames were carried out (and
    // answered): the next frame received is listed, not carried out, and
    // the peer closes its end, so the PC's port hangs up, its reads and
    // writes fail, and it cannot be opened again. Negative: never. A count
    // set once a frame was listed or answered starts at the next frame.
    void SetGoneAfterFrames(int frames) { goneAfter_ = frames; }

private:
    void Run();
    void Execute(const Frame& frame);
    // Lists a frame as received.
    void Received(const Frame& frame);
    void SendReply(std::vector<uint8_t> reply);

    BoardMcu& mcu_;
    BoardLock boardLock_;
    platform::PseudoTerminal pty_;

    std::atomic<bool> connected_{true};
    std::atomic<bool> silent_{false};
    std::atomic<int> shortReply_{-1};
    std::atomic<int> lateReplyMs_{0};
    std::atomic<int> extraBytes_{0};
    std::atomic<int> goneAfter_{-1};

    mutable std::mutex framesMutex_;
    mutable std::condition_variable framesChanged_;
    std::vector<Frame> frames_;
    // The worker has begun its loop (guarded by framesMutex_).
    bool workerRunning_ = false;

    std::thread worker_;
};

}  // namespace board
