#pragma once
// The scaler's SDRAM interface: a block on the simulated scaler that takes
// the last value written to 0xA0 as its page (1, 3 or 4) and answers
// registers 0xA1-0xFF of those pages itself, whatever the model's own page
// register. Page 4: 0xA4 = 0x93 makes bit 0 of 0xB5 read busy for a few
// reads, 0x83 then puts the shadow timing (0xA5, 0xC0-0xC4) into effect; the
// access port (address 0xB8-0xBA, index and commands in 0xBB, data in 0xBC)
// reads and writes 32-byte words of a memory. Timing model: per lane, the
// data delays that work for each (CAS, invert, clock delay); outside them a
// word reads back wrong at that lane's bytes. Page 3: 0xF2 = 0x81 captures
// the output CRC, read from 0xF3 a byte at a time; stable while the timing
// is good on the lanes in use, changing from capture to capture otherwise.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "board/Scaler.h"

namespace board {

class SdramInterface : public ScalerHooks {
public:
    explicit SdramInterface(Scaler& scaler);
    ~SdramInterface() override;
    SdramInterface(const SdramInterface&) = delete;
    SdramInterface& operator=(const SdramInterface&) = delete;

    // Reads of 0xB5 that show busy after each 0xA4 = 0x93.
    int busyReads = 2;
    // Bit 0 of 0xB5 never clears.
    bool stuckBusy = false;
    // Bit 0 of 0xB5 never clears once this many applies were taken over
    // (-1: never).
    int stuckAfterApplies = -1;
    // Every capture gives 00 00 00.
    bool crcZero = false;
    // The captures after this many give 00 00 00 (-1: none do).
    int crcZeroAfter = -1;
    // Lanes the CRC depends on (D0 .. D(n-1)).
    int crcLanes = 2;
    // The Vivaflow status registers 0xB6 and 0xB7 of page 3 as read.
    std::optional<uint8_t> status1;
    std::optional<uint8_t> status2;
    // Keep every register write and word address in writes and wordWrites;
    // a long-running program turns this off so the lists do not grow.
    bool keepLog = true;

    // The data delays lo..hi work on lane for this CAS, invert and clock
    // delay; a lane with no window set for the combination works at every delay.
    void SetGoodDelays(int lane, int cas, int invert, int clockDelay, int lo, int hi);

    // Register bytes of the block's pages.
    std::array<uint8_t, 256>& Page(int page) { return pages_[page]; }
    // The timing in effect: 0xA5, 0xC0 .. 0xC4 at the last apply.
    std::array<uint8_t, 6> active{};
    int applies = 0;
    int statusReads = 0;
    // Every register write the scaler took over the bus: (page, register,
    // value), page 0 for the registers below 0xA1.
    struct Write {
        int page;
        uint8_t reg;
        uint8_t value;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> writes;
    int captures = 0;
    // Words written with command 0x80, by (row, bank, column).
    std::map<std::tuple<int, int, int>, std::array<uint8_t, 32>> memory;
    std::vector<std::tuple<int, int, int>> wordWrites;

    // Whether the timing in effect reads lane's bytes back right.
    bool LaneGood(int lane) const;

    bool Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) override;
    bool Store(Scaler& scaler, uint8_t reg, uint8_t value) override;

private:
    bool Ours(uint8_t reg) const;
    bool Stuck() const;
    std::tuple<int, int, int> Address() const;
    void StorePage4(uint8_t reg, uint8_t value);
    void Capture();

    Scaler& scaler_;
    int page_ = 0;
    std::map<int, std::array<uint8_t, 256>> pages_{{1, {}}, {3, {}}, {4, {}}};
    std::map<std::tuple<int, int, int, int>, std::pair<int, int>> windows_;
    std::array<uint8_t, 32> buffer_{};
    int index_ = 0;
    int busy_ = 0;
    std::array<uint8_t, 3> crc_{};
    int crcRead_ = 0;
};

}  // namespace board
