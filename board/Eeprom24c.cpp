/*
 * Models the EEPROM on the bus. Begin refuses its address while a write cycle runs. Write buffers
 * data bytes in pending_, the counter rolling inside its page. Stop stores the buffer and starts
 * the next write cycle, which is either counted in refused Begins or timed on the clock.
 * RepeatedStart drops the buffer without storing it.
 */
#include "board/Eeprom24c.h"

#include <algorithm>

#include "platform/Clock.h"

namespace board {

Eeprom24c::Eeprom24c(int size, int pageSize)
    : data_(std::clamp(size, 1, 256), 0xFF), pageSize_(std::clamp(pageSize, 1, std::clamp(size, 1, 256))) {}

void Eeprom24c::SetTimedWriteCycle(platform::Clock* clock, uint32_t microseconds) {
    cycleClock_ = microseconds > 0 ? clock : nullptr;
    cycleUs_ = microseconds;
    busyUntilUs_ = 0;
}

uint64_t Eeprom24c::NowMicroseconds() const {
    if (cycleClock_ == nullptr) return 0;
    const int64_t frequency = cycleClock_->PerformanceFrequency();
    if (frequency <= 0) return 0;
    // Ticks are scaled to microseconds in long double, so the counter times a million does not
    // overflow an integer.
    return static_cast<uint64_t>(static_cast<long double>(cycleClock_->PerformanceCounter()) * 1000000.0L /
                                 static_cast<long double>(frequency));
}

bool Eeprom24c::Busy() const { return busy_ != 0 || (cycleClock_ != nullptr && NowMicroseconds() < busyUntilUs_); }

bool Eeprom24c::Begin(bool read) {
    if (busy_ == kBusyForever) return false;
    // The timed cycle is checked before the counted one, so a Begin refused for time does not use
    // up a counted attempt.
    if (cycleClock_ != nullptr && NowMicroseconds() < busyUntilUs_) return false;
    if (busy_ > 0) {
        --busy_;
        return false;
    }
    expectAddress_ = !read;
    pending_.clear();
    return true;
}

bool Eeprom24c::Write(uint8_t byte) {
    const int size = static_cast<int>(data_.size());
    if (expectAddress_) {
        if (nackWordAddress_ && *nackWordAddress_ == byte) return false;
        // The word address wraps by size: on a 128-byte part, 0x90 selects 0x10.
        address_ = byte % size;
        expectAddress_ = false;
        return true;
    }
    if (nackDataAt_ && *nackDataAt_ == address_) return false;
    // A byte written twice in one page write (the counter rolled over) keeps
    // the later value.
    auto same = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == address_; });
    if (same != pending_.end()) {
        same->second = byte;
    } else {
        pending_.emplace_back(address_, byte);
    }
    // Rolls over inside the page: with a page size of 8 and address 15, the page is 8 and the next
    // address is 8 + (16 - 8) % 8 = 8.
    const int page = address_ - address_ % pageSize_;
    address_ = page + (address_ + 1 - page) % pageSize_;
    return true;
}

uint8_t Eeprom24c::Read() {
    uint8_t value = data_[address_];
    address_ = (address_ + 1) % static_cast<int>(data_.size());
    return value;
}

void Eeprom24c::Stop() {
    expectAddress_ = false;
    if (pending_.empty()) return;
    // Write-protected, the page is dropped, nothing is counted and no write cycle starts.
    if (!writeProtect_) {
        for (const auto& [at, value] : pending_) data_[at] = value;
        ++writesStored_;
        // The silent fault compares the count that includes this write, so with k = 3 the third
        // stored page makes the cycle endless.
        busy_ = silentAfterWrites_ && writesStored_ >= *silentAfterWrites_ ? kBusyForever : writeCycle_;
        if (cycleClock_ != nullptr) busyUntilUs_ = NowMicroseconds() + cycleUs_;
    }
    pending_.clear();
}

void Eeprom24c::RepeatedStart() {
    expectAddress_ = false;
    pending_.clear();
}

}  // namespace board
