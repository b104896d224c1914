#pragma once
// The board MCU's EDID memory at 0xA0: 256 bytes of RAM behind a one-byte
// word address. A write stores its bytes at once from the word address on
// (so a whole 128-byte block goes in one transaction), with no write cycle;
// reads continue from the word address; both wrap at 256.

#include <array>
#include <cstdint>

#include "board/I2cDevice.h"

namespace board {

class EdidMcuMemory : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0xA0;

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;

    std::array<uint8_t, 256>& Data() { return data_; }
    int WordAddress() const { return address_; }

private:
    std::array<uint8_t, 256> data_{};
    uint8_t address_ = 0;
    bool expectAddress_ = false;
};

}  // namespace board
