#pragma once
// The burner's I2C master on the first printer port (data 0x378, status
// 0x379, control 0x37A), on fixed wiring:
//   SDA out  data bit 7, the line high while the bit is 0
//   SCL out  control bit 3, the line high while the bit is 1
//   SDA in   status bit 7, the line high while the bit reads 0
//   SCL in   status bit 3, the line high while the bit reads 1
// Every line change reads its register and writes it back with the one bit
// changed, so the other bits keep their values. Every bus phase is paced by
// busy-waits on the clock's performance counter.
//
// The transfers address an EEPROM (or an MCU answering like one) at 0xA0,
// its block bits taken from the memory address: 0xA0 | ((a / 256) & 7) * 2.
// The slave may stretch the clock at START, STOP and the first clock of a
// byte; a clock that stays low for kSclWaitUs ends the transfer with a STOP
// attempt and a failure result. So does a port read that failed: it is
// never a line level, so never an acknowledge or a data bit, and a line
// whose register could not be read is not written.

#include <cstdint>

namespace platform {
class Clock;
class PortIo;
}  // namespace platform

namespace idburner {

class IIC {
public:
    static constexpr uint16_t kDataPort = 0x378;
    static constexpr uint16_t kStatusPort = 0x379;
    static constexpr uint16_t kControlPort = 0x37A;
    static constexpr int32_t kBitUs = 6;
    static constexpr int32_t kWriteCycleUs = 6000;
    static constexpr int32_t kSclWaitUs = 25000;

    IIC(platform::PortIo& port, platform::Clock& clock);

    void SetSda(bool high);
    void SetScl(bool high);
    bool GetSda();
    bool GetScl();
    // A busy-wait of n microseconds: the counter's frequency times n over a
    // million, to the nearest count; n of 0 or less returns at once.
    void DelayUs(int32_t n);
    // True once SCL reads high; false when it stayed low for kSclWaitUs or
    // its read failed, and at once for the rest of a transfer that already
    // gave up.
    bool WaitSclHigh();

    void Start();
    void Stop();
    void WriteByte(uint8_t value);
    bool ReadAck();  // true: acknowledged
    uint8_t ReadByte();
    void SendAck(bool ack);

    // Writes count bytes from memory address start in pages of `page` bytes
    // aligned to multiples of `page`, each followed by the write cycle's
    // pause and then by polling the part until it answers again (bounded;
    // a part that does not refuses the next page). Returns start + count
    // when every byte was acknowledged; -1
    // when the first page's device address was not, or the clock stalled or
    // a port read failed anywhere; else the address where the transfer
    // stopped.
    int16_t PageWrite(int16_t start, const uint8_t* data, int16_t count, int16_t page);
    // Reads count bytes from memory address start. Returns start + count;
    // -1 when a device address was refused, the clock stalled or a port read
    // failed (data then holds only the bytes read before); start when the
    // word address was refused.
    int16_t SequentialRead(int16_t start, uint8_t* data, int16_t count);

private:
    enum class Answer { Acked, Refused, Failed };

    static uint8_t DeviceAddress(int address, bool read);
    // The acknowledge of the byte just sent; Failed once the transfer failed.
    Answer Acknowledge();
    // START, the device address byte, STOP: true when acknowledged.
    bool AddressAnswered(uint8_t device);
    // A STOP attempt, then the failure result -1.
    int16_t Abandon();

    platform::PortIo& port_;
    platform::Clock& clock_;
    bool failed_ = false;  // the clock stayed low or a port read failed in this transfer
};

}  // namespace idburner
