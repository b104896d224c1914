#pragma once
// The scaler's overdrive memory: 33 x 33 bytes behind the value port 0xB0,
// written at (row 0xAE, column 0xAF) while the model's page register holds
// 3; each value moves to the next column, and after column 32 to the next
// row.

#include <array>
#include <cstdint>

#include "board/Scaler.h"

namespace board {

class OdMemory : public ScalerHooks {
public:
    OdMemory(Scaler& scaler, uint8_t pageRegister);
    ~OdMemory() override;
    OdMemory(const OdMemory&) = delete;
    OdMemory& operator=(const OdMemory&) = delete;

    // Row-major, as the OD table numbers its values.
    const std::array<uint8_t, 33 * 33>& Memory() const { return memory_; }
    int ValuesWritten() const { return written_; }

    bool Fetch(Scaler&, uint8_t, uint8_t&) override { return false; }
    bool Store(Scaler& scaler, uint8_t reg, uint8_t value) override;

private:
    Scaler& scaler_;
    uint8_t pageRegister_;
    std::array<uint8_t, 33 * 33> memory_{};
    int row_ = 0;
    int column_ = 0;
    int written_ = 0;
};

}  // namespace board
