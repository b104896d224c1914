#pragma once
// The scaler's overdrive memory for tests: 33 x 33 bytes behind the value
// port 0xB0, written at (row 0xAE, column 0xAF) while the model's OD page
// register holds 3; each value moves to the next column, and after column
// 32 to the next row.

#include <array>
#include <cstdint>

#include "board/Scaler.h"

namespace testing_support {

class OdMemoryBlock : public board::ScalerHooks {
public:
    OdMemoryBlock(board::Scaler& scaler, uint8_t pageRegister) : scaler_(scaler), pageRegister_(pageRegister) {
        scaler_.Attach(this);
    }
    ~OdMemoryBlock() override { scaler_.Detach(this); }
    OdMemoryBlock(const OdMemoryBlock&) = delete;
    OdMemoryBlock& operator=(const OdMemoryBlock&) = delete;

    // Row-major, as the table's value numbers.
    const std::array<uint8_t, 33 * 33>& Memory() const { return memory_; }
    int ValuesWritten() const { return written_; }

    bool Fetch(board::Scaler&, uint8_t, uint8_t&) override { return false; }

    bool Store(board::Scaler& scaler, uint8_t reg, uint8_t value) override {
        if (scaler.Get(pageRegister_) != 3) return false;
        if (reg == 0xAE) row_ = value & 0x3F;
        if (reg == 0xAF) column_ = value & 0x3F;
        if (reg != 0xB0) return false;
        if (row_ < 33 && column_ < 33) memory_[size_t(row_ * 33 + column_)] = value;
        ++written_;
        if (++column_ > 32) {
            column_ = 0;
            ++row_;
        }
        return true;
    }

private:
    board::Scaler& scaler_;
    uint8_t pageRegister_;
    std::array<uint8_t, 33 * 33> memory_{};
    int row_ = 0;
    int column_ = 0;
    int written_ = 0;
};

}  // namespace testing_support
