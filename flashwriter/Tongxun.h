#pragma once
// The flash writer's bit-level I2C master on the printer-port pins, paced by
// the probe's half-bit and long delays: START, STOP, bits and bytes, and the
// block transfers the PLQ ISP protocol is built from. Also the delay
// calibration, the chip's CRC read (5 bytes from 0x97), and the CRC-16 and
// byte sums of the PLQ images.
//
// A byte written costs 36 port accesses, 34 half-bit delays and one long
// delay; a byte read 28 half-bit delays.

#include <cstdint>
#include <functional>

namespace platform {
class Clock;
}
namespace probe {
class DelayLoop;
class Iic;
class IicPort;
}  // namespace probe

namespace flashwriter {

struct FlashPen;

class Tongxun {
public:
    static constexpr int kMostWriteCount = 0x200;
    static constexpr int kMostReadCount = 0x201;
    static constexpr int kCrcAddress = 0x97;

    Tongxun(FlashPen& pen, probe::IicPort& port, probe::Iic& timing, probe::DelayLoop& loop, platform::Clock& clock);

    // Bus primitives.
    void IicStart();
    void IicStop();
    bool IicSendBit(int bit);
    void ByteToBits(int value);
    bool IicWriteByte(int value);
    bool IicReadBit();
    uint8_t IicReadByte(int ack);

    // Block transfers. A write sends the address byte with bit 0 cleared
    // (IicWriteRaw: as given), then IspSendBuf 0 to count - 1; false at the
    // first byte not acknowledged, after a STOP. A read sends the address
    // with bit 0 set and fills IspRecvBuf 0 to count - 1; false when the
    // address was not acknowledged (the buffer is then left as it was) or a
    // port read failed (a read that failed is never a bit).
    // A count past the buffers or below 0 is false with no port access.
    bool IicWriteBlock(int address, int count, bool stop);
    bool IicWriteRaw(int address, int count, bool stop);
    bool IicReadBlock(int address, int count);
    // A write without STOP, then a read after a repeated START; the read's result.
    bool IicWriteRead(int address, int writeCount, int readCount);
    // Whether a port read failed in the last block transfer: its
    // acknowledges, and so whether the chip took what was sent, are unknown
    // (a false result is then no refusal of the chip).
    bool LastTransferLost() const { return lost_; }
    // The byte of the last block write that was not acknowledged: 0 its
    // address, k the k-th byte after it; -1 when none was refused.
    int LastRefusedByte() const { return refused_; }

    // HwCrc = bytes 3 and 4 of a 5-byte read from 0x97 (0 when unanswered);
    // true when the read was answered.
    bool ReadHwCrc();
    // Waits a second, counts the tick-count reads (each one loop turn) over
    // one tick period, hands that count to showCount, then calibrates the
    // delays for the current speed. Returns the count.
    int32_t CalibrateDelay(const std::function<void(int32_t)>& showCount);
    void LongDelay1000();

    // CRC-16 (polynomial 0x8005, start 0xFFFF, MSB first, no final XOR) and
    // byte sums of the PLQ images, into SwCrc and ImageSum. A highest
    // address below 0 covers no byte.
    void CrcBit(int bit);
    void CrcImage(int32_t highest);
    void SumImage(int32_t highest);
    void CrcAndSum();
    void CrcBank0(int32_t highest);
    void CrcBank1(int32_t highest);
    void CrcBanks();
    void SumBanks(int32_t highest0, int32_t highest1);
    // True when the last CRC read was answered and equals SwCrc.
    bool CrcMatch() const;

    probe::Iic& Timing() { return timing_; }
    probe::IicPort& Port() { return port_; }

private:
    bool WriteBlock(int firstByte, int count, bool stop);
    void CrcByte(uint8_t byte);
    // Whether a port read failed since the count `failedBefore`.
    bool LostSince(uint32_t failedBefore);

    FlashPen& pen_;
    probe::IicPort& port_;
    probe::Iic& timing_;
    probe::DelayLoop& loop_;
    platform::Clock& clock_;
    bool lost_ = false;
    int refused_ = -1;
};

}  // namespace flashwriter
