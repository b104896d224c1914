/*
 * A write's first byte sets the word address; later written bytes and reads use that address and
 * advance it, wrapping at 256 through the uint8_t counter.
 */
#include "board/EdidMcuMemory.h"

namespace board {

bool EdidMcuMemory::Begin(bool read) {
    expectAddress_ = !read;
    return true;
}

bool EdidMcuMemory::Write(uint8_t byte) {
    if (expectAddress_) {
        address_ = byte;
        expectAddress_ = false;
    } else {
        data_[address_++] = byte;
    }
    return true;
}

uint8_t EdidMcuMemory::Read() { return data_[address_++]; }

}  // namespace board
