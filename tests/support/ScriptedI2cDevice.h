#pragma once
// A test slave whose acknowledges are set by the test, to provoke each
// missing-acknowledge path of a master.

#include <cstdint>
#include <vector>

#include "board/I2cDevice.h"

namespace testing_support {

class ScriptedI2cDevice : public board::I2cDevice {
public:
    bool ackWriteAddress = true;
    bool ackReadAddress = true;
    // Acknowledge of the k-th written data byte of a transfer; true past the end.
    std::vector<bool> dataAcks;
    uint8_t readValue = 0xA5;
    std::vector<uint8_t> written;

    bool Begin(bool read) override {
        index_ = 0;
        return read ? ackReadAddress : ackWriteAddress;
    }
    bool Write(uint8_t byte) override {
        written.push_back(byte);
        size_t k = index_++;
        return k < dataAcks.size() ? dataAcks[k] : true;
    }
    uint8_t Read() override { return readValue; }

private:
    size_t index_ = 0;
};

}  // namespace testing_support
