#pragma once
// A 24Cxx-style serial EEPROM of up to 256 bytes: the first written byte sets
// the word address, further bytes are written with wrap-around inside their
// page, reads continue from the word address with auto-increment.

#include <cstdint>
#include <vector>

#include "board/I2cDevice.h"

namespace board {

class Eeprom24c : public I2cDevice {
public:
    explicit Eeprom24c(int size = 256, int pageSize = 8);

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;

    std::vector<uint8_t>& Data() { return data_; }
    int WordAddress() const { return address_; }

private:
    std::vector<uint8_t> data_;
    int pageSize_;
    int address_ = 0;
    bool expectAddress_ = false;
};

}  // namespace board
