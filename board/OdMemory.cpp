/*
 * A scaler hook, attached for its lifetime, that mirrors overdrive memory: while the page register
 * reads 3, the row and column registers set a cursor, and each value-port write stores there and
 * advances it.
 */
#include "board/OdMemory.h"

#include <cstddef>

namespace board {

namespace {
constexpr uint8_t kOdPage = 3;
constexpr uint8_t kRowRegister = 0xAE;
constexpr uint8_t kColumnRegister = 0xAF;
constexpr uint8_t kValuePort = 0xB0;
constexpr int kSide = 33;
}  // namespace

OdMemory::OdMemory(Scaler& scaler, uint8_t pageRegister) : scaler_(scaler), pageRegister_(pageRegister) {
    scaler_.Attach(this);
}

OdMemory::~OdMemory() { scaler_.Detach(this); }

bool OdMemory::Store(Scaler& scaler, uint8_t reg, uint8_t value) {
    if (scaler.Get(pageRegister_) != kOdPage) return false;
    if (reg == kRowRegister) row_ = value & 0x3F;
    if (reg == kColumnRegister) column_ = value & 0x3F;
    if (reg != kValuePort) return false;
    // Masked cursors reach 63, so a value outside 33 x 33 is counted but not stored.
    if (row_ < kSide && column_ < kSide) memory_[static_cast<size_t>(row_ * kSide + column_)] = value;
    ++written_;
    if (++column_ >= kSide) {
        column_ = 0;
        ++row_;
    }
    return true;
}

}  // namespace board
