#pragma once
// The scaler's SDRAM interface for the phase-search tests: a block on the
// simulated scaler that takes the last value written to 0xA0 as its page
// (1, 3 or 4) and answers registers 0xA1-0xFF of those pages itself.
// Page 4: 0xA4 = 0x93 makes bit 0 of 0xB5 read busy for a few reads, 0x83
// then puts the shadow timing (0xA5, 0xC0-0xC4) into effect; the access port
// (address 0xB8-0xBA, index and commands in 0xBB, data in 0xBC) reads and
// writes 32-byte words of a memory. Timing model: per lane, the data delays
// that work for each (CAS, invert, clock delay); outside them a word reads
// back wrong at that lane's bytes. Page 3: 0xF2 = 0x81 captures the output
// CRC, read from 0xF3 a byte at a time; stable while the timing is good on
// the lanes in use, changing from capture to capture otherwise.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "board/Scaler.h"

namespace testing_support {

class SdramInterfaceSim : public board::ScalerHooks {
public:
    explicit SdramInterfaceSim(board::Scaler& scaler) : scaler_(scaler) { scaler_.Attach(this); }
    ~SdramInterfaceSim() override { scaler_.Detach(this); }
    SdramInterfaceSim(const SdramInterfaceSim&) = delete;
    SdramInterfaceSim& operator=(const SdramInterfaceSim&) = delete;

    // Reads of 0xB5 that show busy after each 0xA4 = 0x93.
    int busyReads = 2;
    // Bit 0 of 0xB5 never clears.
    bool stuckBusy = false;
    // Every capture gives 00 00 00.
    bool crcZero = false;
    // Lanes the CRC depends on (D0 .. D(n-1)).
    int crcLanes = 2;
    // The Vivaflow status registers 0xB6 and 0xB7 of page 3 as read.
    std::optional<uint8_t> status1;
    std::optional<uint8_t> status2;

    // The data delays lo..hi work on lane for this CAS, invert and clock
    // delay; a lane with no window set for the combination works at every delay.
    void SetGoodDelays(int lane, int cas, int invert, int clockDelay, int lo, int hi) {
        windows_[{lane, cas, invert, clockDelay}] = {lo, hi};
    }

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

    bool LaneGood(int lane) const {
        const int cas = active[0] & 0x1F;
        const int invert = (active[1] >> 3) & 1;
        const int clockDelay = active[1] & 7;
        const auto found = windows_.find({lane, cas, invert, clockDelay});
        if (found == windows_.end()) return true;
        const int delay = active[2 + lane];
        return delay >= found->second.first && delay <= found->second.second;
    }

    bool Fetch(board::Scaler&, uint8_t reg, uint8_t& value) override {
        if (!Ours(reg)) return false;
        if (page_ == 4 && reg == 0xB5) {
            ++statusReads;
            value = stuckBusy || busy_ > 0 ? 1 : 0;
            if (busy_ > 0) --busy_;
            return true;
        }
        if (page_ == 4 && reg == 0xBC) {
            value = buffer_[index_];
            return true;
        }
        if (page_ == 3 && reg == 0xF3) {
            value = crc_[crcRead_++ % 3];
            return true;
        }
        if (page_ == 3 && reg == 0xB6 && status1) {
            value = *status1;
            return true;
        }
        if (page_ == 3 && reg == 0xB7 && status2) {
            value = *status2;
            return true;
        }
        value = pages_[page_][reg];
        return true;
    }

    bool Store(board::Scaler&, uint8_t reg, uint8_t value) override {
        writes.push_back({reg >= 0xA1 ? page_ : 0, reg, value});
        if (reg == 0xA0) {
            page_ = value;
            return false;
        }
        if (!Ours(reg)) return false;
        pages_[page_][reg] = value;
        if (page_ == 4) StorePage4(reg, value);
        if (page_ == 3 && reg == 0xF2 && value == 0x81) Capture();
        return true;
    }

private:
    bool Ours(uint8_t reg) const { return reg >= 0xA1 && (page_ == 1 || page_ == 3 || page_ == 4); }

    std::tuple<int, int, int> Address() const {
        const auto& p = pages_.at(4);
        return {(p[0xB8] << 5) | (p[0xB9] >> 3), (p[0xB9] >> 1) & 1, p[0xBA]};
    }

    void StorePage4(uint8_t reg, uint8_t value) {
        if (reg == 0xA4 && value == 0x93) busy_ = busyReads;
        if (reg == 0xA4 && value == 0x83 && !stuckBusy && busy_ == 0) {
            active = {pages_[4][0xA5], pages_[4][0xC0], pages_[4][0xC1], pages_[4][0xC2], pages_[4][0xC3],
                      pages_[4][0xC4]};
            ++applies;
        }
        if (reg == 0xBC) buffer_[index_] = value;
        if (reg != 0xBB) return;
        if (value == 0x80) {
            memory[Address()] = buffer_;
            wordWrites.push_back(Address());
        } else if (value == 0xA0) {
            const auto found = memory.find(Address());
            buffer_ = found != memory.end() ? found->second : std::array<uint8_t, 32>{};
            for (int lane = 0; lane < 4; ++lane) {
                if (LaneGood(lane)) continue;
                for (int group = 0; group < 4; ++group) {
                    buffer_[8 * group + 2 * lane] ^= 0x01;
                    buffer_[8 * group + 2 * lane + 1] ^= 0x01;
                }
            }
        } else {
            index_ = value & 0x1F;
        }
    }

    void Capture() {
        ++captures;
        crcRead_ = 0;
        bool good = true;
        for (int lane = 0; lane < crcLanes; ++lane) good = good && LaneGood(lane);
        if (crcZero) {
            crc_ = {0, 0, 0};
        } else if (good) {
            crc_ = {0x12, 0x34, 0x56};
        } else {
            crc_ = {static_cast<uint8_t>(0x80 + captures), 0x34, static_cast<uint8_t>(captures)};
        }
    }

    board::Scaler& scaler_;
    int page_ = 0;
    std::map<int, std::array<uint8_t, 256>> pages_{{1, {}}, {3, {}}, {4, {}}};
    std::map<std::tuple<int, int, int, int>, std::pair<int, int>> windows_;
    std::array<uint8_t, 32> buffer_{};
    int index_ = 0;
    int busy_ = 0;
    std::array<uint8_t, 3> crc_{};
    int crcRead_ = 0;
};

// Register writes one after the other.
inline std::vector<SdramInterfaceSim::Write> operator+(std::vector<SdramInterfaceSim::Write> a,
                                                       const std::vector<SdramInterfaceSim::Write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace testing_support
