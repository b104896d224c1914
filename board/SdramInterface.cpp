/*
 * Simulates an SDRAM interface that claims registers 0xA1 and up on pages 1, 3 and 4 of its own
 * page number, the last byte stored to 0xA0. On those pages it shadows the scaler's registers and
 * keeps stores out of the register file. Page 4 holds delay settings applied through a
 * latch-then-apply sequence with a busy status, and a 32-byte word port into a memory keyed by
 * address. Page 3 holds a CRC capture read back three bytes in turn. Good-delay windows per lane
 * decide whether words read back corrupted and which CRC a capture gives.
 */
#include "board/SdramInterface.h"

namespace board {

namespace {
constexpr uint8_t kPageRegister = 0xA0;
constexpr uint8_t kFirstOwnRegister = 0xA1;
constexpr uint8_t kStatus = 0xB5;
constexpr uint8_t kApplyControl = 0xA4;
constexpr uint8_t kLatch = 0x93;
constexpr uint8_t kApply = 0x83;
constexpr uint8_t kPortCommand = 0xBB;
constexpr uint8_t kPortData = 0xBC;
constexpr uint8_t kWriteWord = 0x80;
constexpr uint8_t kReadWord = 0xA0;
constexpr uint8_t kCrcControl = 0xF2;
constexpr uint8_t kCrcCapture = 0x81;
constexpr uint8_t kCrcData = 0xF3;
constexpr int kLanes = 4;
}  // namespace

SdramInterface::SdramInterface(Scaler& scaler) : scaler_(scaler) { scaler_.Attach(this); }

SdramInterface::~SdramInterface() { scaler_.Detach(this); }

void SdramInterface::SetGoodDelays(int lane, int cas, int invert, int clockDelay, int lo, int hi) {
    // The window is inclusive and keyed by lane, setting 0xA5 and the invert and clock-delay bits;
    // a repeated call replaces it.
    windows_[{lane, cas, invert, clockDelay}] = {lo, hi};
}

bool SdramInterface::LaneGood(int lane) const {
    // Example: active[1] = 0x0D gives invert 1 and clock delay 5; lane n's delay is active[2 + n].
    const int cas = active[0] & 0x1F;
    const int invert = (active[1] >> 3) & 1;
    const int clockDelay = active[1] & 7;
    const auto found = windows_.find({lane, cas, invert, clockDelay});
    // A combination with no window counts as good.
    if (found == windows_.end()) return true;
    const int delay = active[2 + lane];
    return delay >= found->second.first && delay <= found->second.second;
}

bool SdramInterface::Fetch(Scaler&, uint8_t reg, uint8_t& value) {
    if (!Ours(reg)) return false;
    if (page_ == 4 && reg == kStatus) {
        ++statusReads;
        // Example: with busyReads 2, after a latch the status reads 1, 1 and then 0; when stuck it
        // reads 1 on every read.
        value = Stuck() || busy_ > 0 ? 1 : 0;
        if (busy_ > 0) --busy_;
        return true;
    }
    if (page_ == 4 && reg == kPortData) {
        // Reading the data port does not advance the buffer index.
        value = buffer_[index_];
        return true;
    }
    if (page_ == 3 && reg == kCrcData) {
        // Reads cycle through the three bytes; each capture restarts at the first.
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
    // Any other claimed register reads the byte last stored to it on this page.
    value = pages_[page_][reg];
    return true;
}

bool SdramInterface::Store(Scaler&, uint8_t reg, uint8_t value) {
    // Logged before the page changes, with page 0 for registers below 0xA1, the page register
    // included.
    if (keepLog) writes.push_back({reg >= kFirstOwnRegister ? page_ : 0, reg, value});
    if (reg == kPageRegister) {
        page_ = value;
        // Not taken, so the scaler stores the byte too and its own page selection sees it.
        return false;
    }
    if (!Ours(reg)) return false;
    pages_[page_][reg] = value;
    if (page_ == 4) StorePage4(reg, value);
    if (page_ == 3 && reg == kCrcControl && value == kCrcCapture) Capture();
    return true;
}

bool SdramInterface::Ours(uint8_t reg) const {
    return reg >= kFirstOwnRegister && (page_ == 1 || page_ == 3 || page_ == 4);
}

// A negative stuckAfterApplies disables that trigger. With 2, after two applies the status stays
// busy and later applies are refused.
bool SdramInterface::Stuck() const { return stuckBusy || (stuckAfterApplies >= 0 && applies >= stuckAfterApplies); }

std::tuple<int, int, int> SdramInterface::Address() const {
    const auto& p = pages_.at(4);
    // Example: 0xB8 = 0x01 and 0xB9 = 0x0A give (0x21, 1, value of 0xBA).
    return {(p[0xB8] << 5) | (p[0xB9] >> 3), (p[0xB9] >> 1) & 1, p[0xBA]};
}

void SdramInterface::StorePage4(uint8_t reg, uint8_t value) {
    auto& p = pages_[4];
    if (reg == kApplyControl && value == kLatch) busy_ = busyReads;
    // An apply counts only after the status has been polled down to 0 following a latch; it copies
    // 0xA5 and 0xC0-0xC4.
    if (reg == kApplyControl && value == kApply && !Stuck() && busy_ == 0) {
        active = {p[0xA5], p[0xC0], p[0xC1], p[0xC2], p[0xC3], p[0xC4]};
        ++applies;
    }
    if (reg == kPortData) buffer_[index_] = value;
    if (reg != kPortCommand) return;
    if (value == kWriteWord) {
        // Replaces the whole 32-byte word at that address.
        memory[Address()] = buffer_;
        if (keepLog) wordWrites.push_back(Address());
    } else if (value == kReadWord) {
        const auto found = memory.find(Address());
        // An address never written reads as zeros.
        buffer_ = found != memory.end() ? found->second : std::array<uint8_t, 32>{};
        // A lane outside its window flips a bit of both its bytes in every
        // 8-byte group of the word.
        for (int lane = 0; lane < kLanes; ++lane) {
            if (LaneGood(lane)) continue;
            for (int group = 0; group < 4; ++group) {
                // Example: bad lane 1 flips bit 0 of bytes 2, 3, 10, 11, 18, 19, 26 and 27.
                buffer_[8 * group + 2 * lane] ^= 0x01;
                buffer_[8 * group + 2 * lane + 1] ^= 0x01;
            }
        }
    } else {
        // Any other command byte selects the buffer index by its low five bits: 0x25 selects 5.
        index_ = value & 0x1F;
    }
}

void SdramInterface::Capture() {
    ++captures;
    crcRead_ = 0;
    bool good = true;
    // Only the first crcLanes lanes decide whether the CRC is good.
    for (int lane = 0; lane < crcLanes; ++lane) good = good && LaneGood(lane);
    // The count is raised first, so with crcZeroAfter 2 the third capture and every later one read
    // zeros.
    if (crcZero || (crcZeroAfter >= 0 && captures > crcZeroAfter)) {
        crc_ = {0, 0, 0};
    } else if (good) {
        crc_ = {0x12, 0x34, 0x56};
    } else {
        // Example: a third bad capture gives 0x83, 0x34, 0x03.
        crc_ = {static_cast<uint8_t>(0x80 + captures), 0x34, static_cast<uint8_t>(captures)};
    }
}

}  // namespace board
