#pragma once
// A run of scaler register accesses through the board link that ends at the
// first access the link reports as failed (a write not acknowledged or not
// delivered, a read that did not come through): from then on no access
// sends anything, reads give 0, and the run names the access that failed.
// The tool sequences go through it, so that a board that went silent or
// away ends their run with a failure instead of carrying on over invented
// bytes. A healthy run sends exactly what the bare link calls would.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/BoardBus.h"

namespace vex {

class RegisterRun {
public:
    explicit RegisterRun(BoardBus bus) : bus(bus) {}

    BoardBus bus;

    // No access has failed yet.
    bool Ok() const { return !failure_; }

    // RegWrite of one register.
    bool Write(uint8_t reg, uint8_t value);
    // The same write as an MCU frame inside an open FrameSession (with the
    // MCU's time to carry it out), and a bare write frame with its flag
    // byte: failed when the frame could not be written.
    bool FrameWrite(uint8_t reg, uint8_t value);
    bool SendWriteFrame(uint8_t reg, uint8_t value, uint8_t flag);
    // One register's byte by RegRead; 0 when it fails or the run has failed.
    uint8_t Read(uint8_t reg, bool autoIncrement);
    // RegRead of n registers from start into destination.
    bool ReadInto(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    // RegReadAt: register start + i lands at destination[start + i].
    bool ReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    // The timing controller's read at the debug slave's fetch port.
    uint8_t ReadAtFetchPort(uint8_t reg);

    // What failed, for a message: "writing register 0xA5 failed".
    std::string FailureText() const;

private:
    struct Failure {
        bool read = false;
        uint8_t reg = 0;
    };
    // Notes a failed access; gives back succeeded.
    bool Take(bool succeeded, bool read, uint8_t reg);

    std::optional<Failure> failure_;
};

// The message of an action a failed access ended, every tool's the same:
// "Write To IC stopped: writing register 0xA5 failed."
std::string StoppedText(std::string_view action, std::string_view failure);

}  // namespace vex
