#pragma once
// A 24Cxx serial EEPROM of up to 256 bytes with one-byte word addresses, as
// the part behaves on the bus:
// - a write's first byte sets the word address; the data bytes go to the
//   page buffer, the address counter rolling over inside its page;
// - the page is stored at STOP; a repeated START instead drops it;
// - after storing, the part is in its write cycle and acknowledges no
//   address for a number of attempts (counted): none, a few, or forever;
//   or, with a clock, for a time after the STOP (off unless turned on), so
//   that a master that does not wait long enough sees the NACK;
// - write-protected, it acknowledges everything and stores nothing;
// - reads continue from the word address and wrap at the end of the array.
// Fault hooks: a word address that is not acknowledged, a data byte written
// at a given address that is not acknowledged (and not stored), and a part
// that falls silent after a number of writes.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/I2cDevice.h"

namespace platform {
class Clock;
}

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
    // A timed write cycle: after each stored write the part acknowledges no
    // address for that long on the clock. nullptr or 0 turns it off.
    void SetTimedWriteCycle(platform::Clock* clock, uint32_t microseconds);
    static constexpr uint32_t kTypicalWriteCycleUs = 5000;
    void SetWriteProtect(bool on) { writeProtect_ = on; }
    // Faults: the word address n is not acknowledged; the data byte written
    // at address n is not acknowledged. nullopt clears the fault.
    void SetNackWordAddress(std::optional<int> address) { nackWordAddress_ = address; }
    void SetNackDataAt(std::optional<int> address) { nackDataAt_ = address; }
    // Fault: once it has stored its k-th write the part answers no more (its
    // write cycle never ends). nullopt clears the fault.
    void SetSilentAfterWrites(std::optional<int> k) { silentAfterWrites_ = k; }
    // Whether the part is still in a write cycle.
    bool Busy() const;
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
    platform::Clock* cycleClock_ = nullptr;
    uint32_t cycleUs_ = 0;
    uint64_t busyUntilUs_ = 0;
    std::optional<int> nackWordAddress_;
    std::optional<int> nackDataAt_;
    std::optional<int> silentAfterWrites_;

    uint64_t NowMicroseconds() const;
};

}  // namespace board
