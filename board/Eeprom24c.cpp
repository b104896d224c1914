#include "board/Eeprom24c.h"

#include <algorithm>

namespace board {

Eeprom24c::Eeprom24c(int size, int pageSize)
    : data_(std::clamp(size, 1, 256), 0xFF), pageSize_(std::clamp(pageSize, 1, std::clamp(size, 1, 256))) {}

bool Eeprom24c::Begin(bool read) {
    if (busy_ == kBusyForever) return false;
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
        address_ = byte % size;
        expectAddress_ = false;
        return true;
    }
    // A byte written twice in one page write (the counter rolled over) keeps
    // the later value.
    auto same = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == address_; });
    if (same != pending_.end()) {
        same->second = byte;
    } else {
        pending_.emplace_back(address_, byte);
    }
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
    if (!writeProtect_) {
        for (const auto& [at, value] : pending_) data_[at] = value;
        ++writesStored_;
        busy_ = writeCycle_;
    }
    pending_.clear();
}

void Eeprom24c::RepeatedStart() {
    expectAddress_ = false;
    pending_.clear();
}

}  // namespace board
