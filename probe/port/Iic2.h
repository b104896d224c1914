#pragma once
// The register-level I2C master on the printer-port pins: a write of n bytes
// from IicWriteBuf with START and STOP by flags, and a random read (sub-
// address, repeated START, n bytes into IicReadBuf). The bit and byte
// routines are public for the other masters built on the same pins. The
// buffers hold as many entries as the program chooses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace probe {

class Iic;
class IicPort;

class Iic2 {
public:
    // IicWrite's flags for a whole transfer: START first, STOP after.
    static constexpr int kStartAndStop = 3;

    Iic2(IicPort& port, Iic& timing, size_t bufferEntries);

    std::vector<uint16_t> IicWriteBuf;
    std::vector<uint16_t> IicReadBuf;
    std::array<uint16_t, 8> IicBitArray{};

    // 0 when the last byte sent was acknowledged (or count is 0), else 1;
    // flags bit 0 sends START first, bit 1 STOP after. A count past the
    // buffer returns 1 without touching the port; a port read that failed
    // makes the write 1 with a missed acknowledge. A START (here or in
    // Start) after a transfer left without STOP first ends its clock (SCL
    // low), so it is a real repeated START.
    uint16_t IicWrite(int count, int flags);
    // Whether any byte of the last IicWrite went unacknowledged, not only
    // its last one.
    bool LastWriteMissedAck() const { return lastWriteMissedAck_; }
    // Whether the IicWrite that gave `result` went through: every byte
    // acknowledged (a middle byte refused is a command not taken) and no port
    // read failed.
    bool Delivered(uint16_t result) const { return result == 0 && !lastWriteMissedAck_; }
    // Whether the last IicWrite's first byte, the address, was acknowledged:
    // only a part that took its address can have started a write cycle.
    bool LastWriteAddressAcked() const { return lastWriteAddressAcked_; }
    // One addressing of device for writing, START and STOP around it; true
    // when acknowledged and no port read failed. Polled after a write, it
    // waits out an EEPROM's write cycle (WaitOutWriteCycle).
    bool AddressAcknowledged(uint8_t device);
    // That polling after a write to device, bounded; false when the part
    // never answered again.
    bool WaitOutWriteCycle(uint8_t device);
    // 0 when done; 1 when the slave or sub-address was not acknowledged
    // (then no STOP is sent), the count is past the buffer, or a port read
    // failed (then the read buffer keeps what it held).
    uint16_t IicRead(uint8_t slave, uint8_t subAddress, int count);

    static bool TestBit(int value, int n);
    uint8_t BitsToByte() const;
    bool CountFits(int count) const;

    void Start();
    void SendByte(uint8_t byte);
    // Clocks the acknowledge bit; true when the slave pulled SDA low.
    bool AckClock();
    uint8_t ReceiveByte();
    void MasterAck(bool last);
    void StopAfterRead();
    // Reads count bytes into IicReadBuf, ACK after each but the last.
    void ReceiveBytes(int count);
    // ReceiveBytes and the STOP; false, with IicReadBuf as it was, when a
    // port read failed since the port's FailedReads() was failedBefore.
    bool ReceiveAndStop(int count, uint32_t failedBefore);

    IicPort& Port() { return port_; }
    Iic& Timing() { return timing_; }

private:
    // SCL low when the last transfer was left without a STOP.
    void EndOpenTransfer();
    // The STOP after a write: SCL low, SDA low, and only a line that really
    // went low is released into the STOP.
    void StopAfterWrite();

    IicPort& port_;
    Iic& timing_;
    bool lastWriteMissedAck_ = false;
    bool lastWriteAddressAcked_ = false;
    bool leftOpen_ = false;
};

}  // namespace probe
