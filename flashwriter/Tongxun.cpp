/*
 * Drives I2C by hand on the port pins: START, STOP, bits and bytes make up the block writes and
 * reads. Each block transfer claims the port for its length and records whether a port read failed
 * and which byte was refused. ReadHwCrc, the delay calibration and the CRC-16 and sum routines
 * work on the shared FlashPen buffers, SwCrc, HwCrc and ImageSum. CrcBank1 continues from the
 * SwCrc that CrcBank0 leaves, so the two banks form one CRC only when called in that order.
 */
#include "flashwriter/Tongxun.h"

#include <algorithm>

#include "flashwriter/FlashPen.h"
#include "platform/Clock.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace flashwriter {

namespace {

constexpr uint32_t kSettleMs = 1000;
// Caps both tick loops of CalibrateDelay, so a clock that never advances cannot hang them.
constexpr int32_t kMostTickReads = 1 << 30;

bool WriteCountFits(int count) { return count >= 0 && count <= Tongxun::kMostWriteCount; }
bool ReadCountFits(int count) { return count >= 0 && count <= Tongxun::kMostReadCount; }

}  // namespace

Tongxun::Tongxun(FlashPen& pen, probe::IicPort& port, probe::Iic& timing, probe::DelayLoop& loop,
                 platform::Clock& clock)
    : pen_(pen), port_(port), timing_(timing), loop_(loop), clock_(clock) {}

// SDA falls while SCL is high, which is the START condition; SCL then goes low so the first bit
// can be set.
void Tongxun::IicStart() {
    port_.SDA_H();
    port_.SCL_H();
    timing_.Delay();
    port_.SDA_L();
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
}

void Tongxun::IicStop() {
    timing_.Delay();
    port_.SDA_H();
    timing_.Delay();
    port_.SDA_L();
    port_.SCL_H();
    timing_.Delay();
    port_.SDA_H();
}

// Data changes only while SCL is low and is held through the high half of the clock; the result is
// always true.
bool Tongxun::IicSendBit(int bit) {
    port_.SCL_L();
    timing_.Delay();
    if (bit == 1) {
        port_.SDA_H();
    } else {
        port_.SDA_L();
    }
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    return true;
}

void Tongxun::ByteToBits(int value) {
    // Values outside 0 to 255 give eight 0 bits.
    for (int i = 0; i < 8; ++i) {
        const int weight = 1 << (7 - i);
        // The greatest weight comes first. 0xA5 (165) leaves 37, 5, 1 and 0 and gives the bits 1 0
        // 1 0 0 1 0 1 in IspSendBits 0 to 7.
        if (value / weight == 1) {
            pen_.IspSendBits[static_cast<size_t>(i)] = 1;
            value -= weight;
        } else {
            pen_.IspSendBits[static_cast<size_t>(i)] = 0;
        }
    }
}

bool Tongxun::IicWriteByte(int value) {
    ByteToBits(value);
    for (uint8_t bit : pen_.IspSendBits) IicSendBit(bit);
    // SDA is released for the ninth clock; the slave acknowledges by holding it low while SCL is
    // high.
    port_.SDA_H();
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    const bool acknowledged = port_.SDA_IsLow();
    port_.SCL_L();
    timing_.LongDelay();
    return acknowledged;
}

bool Tongxun::IicReadBit() {
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    const bool low = port_.SDA_IsLow();
    port_.SCL_L();
    timing_.Delay();
    return !low;
}

uint8_t Tongxun::IicReadByte(int ack) {
    // The first bit on the wire, the most significant, lands in IspRecvBits 7, so the sum below
    // weights index k by 2 to the k.
    for (int k = 7; k >= 0; --k) pen_.IspRecvBits[static_cast<size_t>(k)] = IicReadBit() ? 1 : 0;
    // 0 acknowledges and asks for another byte; 1 leaves SDA high, which is the not-acknowledge
    // the last byte of a read needs.
    IicSendBit(ack == 0 ? 0 : 1);
    port_.SDA_H();
    int value = 0;
    for (int k = 0; k < 8; ++k) value += pen_.IspRecvBits[static_cast<size_t>(k)] << k;
    return static_cast<uint8_t>(value);
}

bool Tongxun::LostSince(uint32_t failedBefore) {
    lost_ = port_.FailedReads() != failedBefore;
    return lost_;
}

bool Tongxun::WriteBlock(int firstByte, int count, bool stop) {
    const probe::IicPort::Operation operation(port_);
    // Reset before the count check, so a rejected count reports neither a loss nor a refusal.
    lost_ = false;
    refused_ = -1;
    if (!WriteCountFits(count)) return false;
    const uint32_t failedBefore = port_.FailedReads();
    IicStart();
    // count + 1 bytes go out: i = 0 is the address byte and i = k is IspSendBuf k - 1. Example:
    // count 2 with the second data byte refused sets refused_ to 2.
    for (int i = 0; i <= count; ++i) {
        const int byte = i == 0 ? firstByte : pen_.IspSendBuf[static_cast<size_t>(i - 1)];
        if (!IicWriteByte(byte)) {
            refused_ = i;
            // A refusal always ends with a STOP, even when stop is false.
            IicStop();
            LostSince(failedBefore);
            return false;
        }
    }
    if (stop) IicStop();
    return !LostSince(failedBefore);
}

bool Tongxun::IicWriteBlock(int address, int count, bool stop) { return WriteBlock(address & 0xFE, count, stop); }

bool Tongxun::IicWriteRaw(int address, int count, bool stop) { return WriteBlock(address, count, stop); }

bool Tongxun::IicReadBlock(int address, int count) {
    const probe::IicPort::Operation operation(port_);
    lost_ = false;
    if (!ReadCountFits(count)) return false;
    const uint32_t failedBefore = port_.FailedReads();
    IicStart();
    if (!IicWriteByte(address | 1)) {
        IicStop();
        LostSince(failedBefore);
        return false;
    }
    // Every byte but the last is acknowledged; the last gets the not-acknowledge that ends the
    // read.
    for (int i = 0; i < count; ++i) pen_.IspRecvBuf[static_cast<size_t>(i)] = IicReadByte(i == count - 1 ? 1 : 0);
    IicStop();
    // Bits of reads that failed are no data.
    return !LostSince(failedBefore);
}

bool Tongxun::IicWriteRead(int address, int writeCount, int readCount) {
    const probe::IicPort::Operation operation(port_);
    if (!WriteCountFits(writeCount) || !ReadCountFits(readCount)) return false;
    IicWriteBlock(address, writeCount, false);
    // No STOP was sent, so raising SDA and then SCL lets the START in IicReadBlock become a
    // repeated START.
    port_.SDA_H();
    port_.SCL_H();
    timing_.Delay();
    return IicReadBlock(address, readCount);
}

bool Tongxun::ReadHwCrc() {
    const probe::IicPort::Operation operation(port_);
    // IicReadBlock leaves the buffer untouched when the address is refused, so these zeros make
    // HwCrc 0 in that case. Bytes 3 = 0x12 and 4 = 0x34 give 0x1234.
    std::fill_n(pen_.IspRecvBuf.begin(), 5, 0);
    timing_.Delay();
    const bool answered = IicReadBlock(kCrcAddress, 5);
    pen_.HwCrc = pen_.IspRecvBuf[3] * 256 + pen_.IspRecvBuf[4];
    pen_.HwCrcAnswered = answered;
    return answered;
}

int32_t Tongxun::CalibrateDelay(const std::function<void(int32_t)>& showCount) {
    const uint32_t start = clock_.TickCount();
    // Sleeps again until a full second has passed by the tick count; the unsigned difference stays
    // correct across a wrap of the counter.
    for (uint32_t waited = 0; waited < kSettleMs; waited = clock_.TickCount() - start) clock_.Sleep(kSettleMs - waited);
    // From one tick change to the next.
    uint32_t tick = clock_.TickCount();
    // Waits for a tick edge, so the count below spans one whole tick period.
    for (int32_t reads = 0; clock_.TickCount() == tick && reads < kMostTickReads; ++reads) loop_.Spin(1);
    tick = clock_.TickCount();
    int32_t count = 0;
    while (count < kMostTickReads) {
        loop_.Spin(1);
        ++count;
        if (clock_.TickCount() != tick) break;
    }
    if (showCount) showCount(count);
    timing_.CalibrateDelay();
    return count;
}

void Tongxun::LongDelay1000() {
    // i runs from 0 to 1000, so this is 1001 long delays.
    for (int i = 0; i <= 1000; ++i) timing_.LongDelay();
}

void Tongxun::CrcBit(int bit) {
    // top is bit 15, and the next line shifts left by one and drops it. From 0xFFFF with bit 0:
    // the shift gives 0xFFFE, and 0 differs from top 1, so the result is 0xFFFE XOR 0x8005 =
    // 0x7FFB.
    const int top = pen_.SwCrc > 0x7FFF ? 1 : 0;
    uint16_t crc = static_cast<uint16_t>((pen_.SwCrc % 0x8000) * 2);
    if (((bit & 1) ^ top) == 1) crc ^= 0x8005;
    pen_.SwCrc = crc;
}

void Tongxun::CrcByte(uint8_t byte) {
    for (int k = 7; k >= 0; --k) CrcBit((byte >> k) & 1);
}

void Tongxun::CrcImage(int32_t highest) {
    pen_.SwCrc = 0xFFFF;
    for (int32_t a = 0; a <= std::min<int32_t>(highest, 0xFFFF); ++a) CrcByte(pen_.ImageBuf.Data[static_cast<size_t>(a)]);
}

void Tongxun::SumImage(int32_t highest) {
    uint32_t sum = 0;
    // The sum wraps at 16 bits: 0xFFFF plus a byte 0x02 gives 0x0001.
    for (int32_t a = 0; a <= std::min<int32_t>(highest, 0xFFFF); ++a) sum = (sum + pen_.ImageBuf.Data[static_cast<size_t>(a)]) % 0x10000;
    pen_.ImageSum = static_cast<uint16_t>(sum);
}

void Tongxun::CrcAndSum() {
    CrcImage(pen_.ImageMax);
    SumImage(pen_.ImageMax);
}

void Tongxun::CrcBank0(int32_t highest) {
    pen_.SwCrc = 0xFFFF;
    for (int32_t a = 0; a <= std::min<int32_t>(highest, 0xFFFF); ++a) CrcByte(pen_.Bank0Buf.Data[static_cast<size_t>(a)]);
}

void Tongxun::CrcBank1(int32_t highest) {
    // SwCrc is not reset here: bank 1 continues the CRC that bank 0 left.
    for (int32_t a = 0; a <= std::min<int32_t>(highest, 0xFFFF); ++a) CrcByte(pen_.Bank1Buf.Data[static_cast<size_t>(a)]);
}

void Tongxun::CrcBanks() {
    CrcBank0(pen_.Bank0Max);
    CrcBank1(pen_.Bank1Max);
}

void Tongxun::SumBanks(int32_t highest0, int32_t highest1) {
    uint32_t sum = 0;
    for (int32_t a = 0; a <= std::min<int32_t>(highest0, 0xFFFF); ++a) sum = (sum + pen_.Bank0Buf.Data[static_cast<size_t>(a)]) % 0x10000;
    for (int32_t a = 0; a <= std::min<int32_t>(highest1, 0xFFFF); ++a) sum = (sum + pen_.Bank1Buf.Data[static_cast<size_t>(a)]) % 0x10000;
    pen_.ImageSum = static_cast<uint16_t>(sum);
}

// The answered flag is needed because an unanswered read leaves HwCrc 0, which could equal SwCrc.
bool Tongxun::CrcMatch() const { return pen_.HwCrcAnswered && pen_.HwCrc == pen_.SwCrc; }

}  // namespace flashwriter
