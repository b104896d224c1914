#pragma once
// The KSX7310's debug command set as the MCU answers it at 0xA0. Each
// command is one write transaction, decoded at STOP:
//   [00 99]          enter debug mode     [00 88]        run
//   [00 c 00 s]      latch register s of item c
//   [00 c 01 s d]    set register s of item c to d
// A random read at 0x0A ([0A], repeated START, read) gives the latch; any
// other read pointer reads 0xFF. Items 0x01 to 0x33 hold 256 registers
// each; commands naming another item are ignored.
// A register it does not serve (a fault a test sets) refuses the commands
// naming it: the sub-address byte is not acknowledged and the command does
// nothing, while every other register answers.
// With a clock and a processing time, a latch command takes effect only
// that long after its STOP: a read before then gives the old latch, as the
// real MCU does when the master does not wait long enough.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/I2cDevice.h"

namespace platform {
class Clock;
}

namespace board {

class Ksx7310DebugModel : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0xA0;
    static constexpr int kFirstItem = 0x01;
    static constexpr int kLastItem = 0x33;

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;
    void Stop() override;
    void RepeatedStart() override;

    bool InDebugMode() const { return debugMode_; }
    void SetDebugMode(bool on) { debugMode_ = on; }
    // 0 for an item outside 0x01..0x33.
    uint8_t Register(int item, int subAddress) const;
    void SetRegister(int item, int subAddress, uint8_t value);
    uint8_t Latch() const { return latch_; }
    // Commands decoded so far (well-formed or not).
    int Commands() const { return commands_; }

    // The fault: commands naming register subAddress of item are refused;
    // nullopt serves every register again.
    void SetUnserved(std::optional<std::pair<int, int>> itemAndSubAddress) { unserved_ = itemAndSubAddress; }

    // Without a clock (the default) every command acts at its STOP.
    void SetProcessingTime(platform::Clock* clock, uint32_t microseconds);

private:
    void Decode();
    void ApplyPendingLatch();
    uint64_t NowMicroseconds() const;

    std::array<std::array<uint8_t, 256>, kLastItem> registers_{};
    std::vector<uint8_t> frame_;
    uint8_t pointer_ = 0;
    uint8_t latch_ = 0;
    bool debugMode_ = false;
    int commands_ = 0;
    std::optional<std::pair<int, int>> unserved_;
    bool refused_ = false;

    platform::Clock* clock_ = nullptr;
    uint32_t processingUs_ = 0;
    bool latchPending_ = false;
    uint8_t pendingLatch_ = 0;
    uint64_t latchReadyAt_ = 0;
};

}  // namespace board
