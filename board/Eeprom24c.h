#pragma once
// A 24Cxx serial EEPROM of up to 256 bytes with one-byte word addresses, as
// the part behaves on the bus:
// - a write's first byte sets the word address; the data bytes go to the
//   page buffer, the address counter rolling over inside its page;
// - the page is stored at STOP; a repeated START instead drops it;
// - after storing, the part is in its write cycle and acknowledges no
//   address for a number of attempts (counted, not timed): none, a few, or
//   forever;
// - write-protected, it acknowledges everything and stores nothing;
// - reads continue from the word address and wrap at the end of the array.

#include <cstdint>
#include <utility>
#include <vector>

#include "board/I2cDevice.h"

namespace board {

class Eeprom24c : public I2cDevice {
public:
    // Write-cycle length that never ends.
    static constexpr int kBusyForever = -1;

    explicit Eeprom24c(int size = 256, int pageSize = 8);

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;
    void Stop() override;
    void RepeatedStart() override;

    std::vector<uint8_t>& Data() { return data_; }
    int WordAddress() const { return address_; }
    int PageSize() const { return pageSize_; }

    // Addressing attempts the part ignores after each stored write.
    void SetWriteCycleAttempts(int attempts) { writeCycle_ = attempts; }
    void SetWriteProtect(bool on) { writeProtect_ = on; }
    // Whether the part is still in a write cycle.
    bool Busy() const { return busy_ != 0; }
    // Pages stored so far.
    int WritesStored() const { return writesStored_; }

private:
    std::vector<uint8_t> data_;
    int pageSize_;
    int address_ = 0;
    bool expectAddress_ = false;
    std::vector<std::pair<int, uint8_t>> pending_;
    int writeCycle_ = 0;
    int busy_ = 0;  // attempts left to ignore; kBusyForever: all
    bool writeProtect_ = false;
    int writesStored_ = 0;
};

}  // namespace board
