/*
 * Drives an I2C master bit by bit through IicPort's line calls, pacing each edge with Iic's Delay.
 * IicWrite and IicRead build whole transfers from Start, SendByte, AckClock, ReceiveByte,
 * MasterAck and the stops. leftOpen_ marks a transfer left with SCL high and no STOP, so the next
 * START lowers SCL first. Each transfer holds an IicPort::Operation throughout and compares
 * FailedReads() before and after, so a failed line read makes it fail.
 */
#include "probe/port/Iic2.h"

#include <algorithm>

#include "platform/WriteCycleWait.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace probe {

Iic2::Iic2(IicPort& port, Iic& timing, size_t bufferEntries)
    : IicWriteBuf(bufferEntries, 0), IicReadBuf(bufferEntries, 0), port_(port), timing_(timing) {}

// Bit n counts from the most significant end: TestBit(0xA0, 0) is (0xA0 >> 7) & 1 = 1, and
// TestBit(0xA0, 1) is 0. An n outside 0..7 gives false.
bool Iic2::TestBit(int value, int n) {
    if (n < 0 || n > 7) return false;
    return ((value & 0xFF) >> (7 - n)) & 1;
}

uint8_t Iic2::BitsToByte() const {
    int byte = 0;
    // The first stored bit becomes the most significant: bits 1,0,1,0,0,0,0,0 give 0xA0, the order
    // ReceiveByte stores them in.
    for (uint16_t bit : IicBitArray) byte = byte * 2 + (bit & 1);
    return static_cast<uint8_t>(byte);
}

// Only IicWriteBuf's size is checked. The constructor makes both buffers the same size, so this
// also bounds reads.
bool Iic2::CountFits(int count) const { return count >= 0 && static_cast<size_t>(count) <= IicWriteBuf.size(); }

void Iic2::EndOpenTransfer() {
    if (!leftOpen_) return;
    // SCL still high after an acknowledge clock, the slave holding SDA low
    // for it: SDA cannot rise until the clock ends.
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    leftOpen_ = false;
}

void Iic2::Start() {
    EndOpenTransfer();
    port_.SDA_H();
    port_.SCL_H();
    timing_.Delay();
    port_.SDA_L();
    timing_.Delay();
    port_.SCL_L();
}

void Iic2::SendByte(uint8_t byte) {
    // Bits go out most significant first. SDA changes only while SCL is low, and SCL is left high
    // after the last bit, so AckClock opens by lowering it.
    for (int n = 0; n < 8; ++n) {
        timing_.Delay();
        port_.SCL_L();
        timing_.Delay();
        if (TestBit(byte, n)) {
            port_.SDA_H();
        } else {
            port_.SDA_L();
        }
        timing_.Delay();
        port_.SCL_H();
    }
}

bool Iic2::AckClock() {
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    // SDA is released so the slave can pull it low for its acknowledge, which is read while SCL is
    // high.
    port_.SDA_H();
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    return port_.SDA_IsLow();
}

uint8_t Iic2::ReceiveByte() {
    for (int n = 0; n < 8; ++n) {
        port_.SCL_L();
        // SDA is released before the first bit only; the MasterAck of the byte before may have
        // left it low.
        if (n == 0) port_.SDA_H();
        timing_.Delay();
        port_.SCL_H();
        timing_.Delay();
        IicBitArray[static_cast<size_t>(n)] = port_.SDA_IsLow() ? 0 : 1;
        timing_.Delay();
    }
    return BitsToByte();
}

void Iic2::MasterAck(bool last) {
    timing_.Delay();
    port_.SCL_L();
    // For the last byte SDA stays released, a not-acknowledge that tells the slave to stop
    // sending.
    if (!last) {
        timing_.Delay();
        port_.SDA_L();
    }
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
}

void Iic2::StopAfterRead() {
    leftOpen_ = false;
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    port_.SDA_L();
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    port_.SDA_H();
}

void Iic2::ReceiveBytes(int count) {
    for (int i = 0; i < count; ++i) {
        IicReadBuf[static_cast<size_t>(i)] = ReceiveByte();
        MasterAck(i == count - 1);
    }
}

uint16_t Iic2::IicWrite(int count, int flags) {
    const IicPort::Operation operation(port_);
    lastWriteMissedAck_ = false;
    lastWriteAddressAcked_ = false;
    if (!CountFits(count)) {
        lastWriteMissedAck_ = true;
        return 1;
    }
    const uint32_t failedBefore = port_.FailedReads();
    if (flags & 1) EndOpenTransfer();
    port_.SDA_H();
    port_.SCL_H();
    if (flags & 1) {
        timing_.Delay();
        port_.SDA_L();
        timing_.Delay();
        port_.SCL_L();
    }
    uint16_t result = 0;
    for (int i = 0; i < count; ++i) {
        SendByte(static_cast<uint8_t>(IicWriteBuf[static_cast<size_t>(i)]));
        // result follows only the latest byte, so a refused early byte followed by an acknowledged
        // last one still returns 0; lastWriteMissedAck_ keeps the miss.
        result = AckClock() ? 0 : 1;
        if (result != 0) lastWriteMissedAck_ = true;
        if (i == 0) lastWriteAddressAcked_ = result == 0;
    }
    timing_.LongDelay();
    // The transfer stays open until StopAfterWrite sends a STOP, so a later START ends this clock
    // first.
    leftOpen_ = true;
    if (flags & 2) StopAfterWrite();
    if (port_.FailedReads() != failedBefore) {
        lastWriteMissedAck_ = true;
        lastWriteAddressAcked_ = false;
        return 1;
    }
    return result;
}

void Iic2::StopAfterWrite() {
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    port_.SDA_L();
    // A slave still holding SDA gets no STOP; the lines stay as they are.
    if (port_.SDA_IsLow()) {
        timing_.Delay();
        port_.SCL_H();
        timing_.Delay();
        port_.SDA_H();
        leftOpen_ = false;
    }
}

bool Iic2::AddressAcknowledged(uint8_t device) {
    const IicPort::Operation operation(port_);
    const uint32_t failedBefore = port_.FailedReads();
    Start();
    SendByte(device & 0xFE);
    const bool acknowledged = AckClock();
    leftOpen_ = true;
    StopAfterWrite();
    return acknowledged && port_.FailedReads() == failedBefore;
}

bool Iic2::WaitOutWriteCycle(uint8_t device) {
    const IicPort::Operation operation(port_);
    return platform::WaitOutWriteCycle(timing_.WaitClock(), [&] { return AddressAcknowledged(device); });
}

uint16_t Iic2::IicRead(uint8_t slave, uint8_t subAddress, int count) {
    const IicPort::Operation operation(port_);
    if (!CountFits(count)) return 1;
    const uint32_t failedBefore = port_.FailedReads();
    Start();
    // Refused, the read ends without a STOP.
    leftOpen_ = true;
    SendByte(slave & 0xFE);
    if (!AckClock()) return 1;
    SendByte(subAddress);
    if (!AckClock()) return 1;
    // SCL low ends the acknowledge clock; then SDA falls while SCL is high, a repeated START ahead
    // of the read address.
    timing_.Delay();
    port_.SCL_L();
    timing_.Delay();
    port_.SCL_H();
    timing_.Delay();
    port_.SDA_H();
    timing_.Delay();
    port_.SDA_L();
    timing_.Delay();
    port_.SCL_L();
    SendByte(slave | 0x01);
    AckClock();  // the read goes on whether or not the read address was acknowledged
    return ReceiveAndStop(count, failedBefore) ? 0 : 1;
}

bool Iic2::ReceiveAndStop(int count, uint32_t failedBefore) {
    // Copies the first count entries so they can be restored below if a line read fails during the
    // bytes.
    const std::vector<uint16_t> before(IicReadBuf.begin(), IicReadBuf.begin() + count);
    ReceiveBytes(count);
    StopAfterRead();
    if (port_.FailedReads() == failedBefore) return true;
    // Bits from reads that failed are no data: the buffer stays as it was.
    std::copy(before.begin(), before.end(), IicReadBuf.begin());
    return false;
}

}  // namespace probe
