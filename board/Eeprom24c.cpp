#include "board/Eeprom24c.h"

namespace board {

Eeprom24c::Eeprom24c(int size, int pageSize) : data_(size, 0xFF), pageSize_(pageSize) {}

bool Eeprom24c::Begin(bool read) {
    expectAddress_ = !read;
    return true;
}

bool Eeprom24c::Write(uint8_t byte) {
    const int size = static_cast<int>(data_.size());
    if (expectAddress_) {
        address_ = byte % size;
        expectAddress_ = false;
        return true;
    }
    data_[address_] = byte;
    // Page write: the address counter wraps inside the page.
    int page = address_ - address_ % pageSize_;
    address_ = page + (address_ + 1 - page) % pageSize_;
    return true;
}

uint8_t Eeprom24c::Read() {
    uint8_t value = data_[address_];
    address_ = (address_ + 1) % static_cast<int>(data_.size());
    return value;
}

}  // namespace board
