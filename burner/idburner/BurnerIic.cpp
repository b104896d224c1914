#include "burner/idburner/BurnerIic.h"

#include "platform/Clock.h"
#include "platform/PortIo.h"

namespace idburner {

namespace {

constexpr uint8_t kSdaBit = 0x80;  // data register, and status for SDA in
constexpr uint8_t kSclBit = 0x08;  // control register, and status for SCL in

}  // namespace

IIC::IIC(platform::PortIo& port, platform::Clock& clock) : port_(port), clock_(clock) {}

void IIC::SetSda(bool high) {
    const uint8_t data = port_.ReadPort(kDataPort);
    port_.WritePort(kDataPort, high ? static_cast<uint8_t>(data & ~kSdaBit) : static_cast<uint8_t>(data | kSdaBit));
}

void IIC::SetScl(bool high) {
    const uint8_t control = port_.ReadPort(kControlPort);
    port_.WritePort(kControlPort,
                    high ? static_cast<uint8_t>(control | kSclBit) : static_cast<uint8_t>(control & ~kSclBit));
}

bool IIC::GetSda() { return (port_.ReadPort(kStatusPort) & kSdaBit) == 0; }

bool IIC::GetScl() { return (port_.ReadPort(kStatusPort) & kSclBit) != 0; }

void IIC::DelayUs(int32_t n) {
    const int64_t frequency = clock_.PerformanceFrequency();
    const int64_t product = frequency * static_cast<int64_t>(n);
    // To the nearest count, halves away from zero.
    const int64_t ticks = product >= 0 ? (product + 500'000) / 1'000'000 : (product - 500'000) / 1'000'000;
    if (ticks <= 0) return;
    const int64_t start = clock_.PerformanceCounter();
    while (clock_.PerformanceCounter() - start < ticks) {
    }
}

bool IIC::WaitSclHigh() {
    if (stalled_) return false;
    const int64_t bound = clock_.PerformanceFrequency() * kSclWaitUs / 1'000'000;
    const int64_t start = clock_.PerformanceCounter();
    while (!GetScl()) {
        if (clock_.PerformanceCounter() - start >= bound) {
            stalled_ = true;
            return false;
        }
    }
    return true;
}

void IIC::Start() {
    SetScl(true);
    WaitSclHigh();
    SetSda(true);
    DelayUs(kBitUs);
    SetSda(false);
    DelayUs(kBitUs);
    SetScl(false);
    DelayUs(kBitUs);
}

void IIC::Stop() {
    SetSda(false);
    DelayUs(kBitUs);
    SetScl(true);
    WaitSclHigh();
    DelayUs(kBitUs);
    SetSda(true);
    DelayUs(kBitUs);
}

void IIC::WriteByte(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
        SetSda(((value >> bit) & 1) != 0);
        DelayUs(kBitUs);
        SetScl(true);
        if (bit == 7) WaitSclHigh();
        DelayUs(kBitUs);
        SetScl(false);
        DelayUs(kBitUs);
    }
}

bool IIC::ReadAck() {
    SetSda(true);
    DelayUs(kBitUs);
    SetScl(true);
    DelayUs(kBitUs);
    const bool low = !GetSda();
    SetScl(false);
    DelayUs(kBitUs);
    return low;
}

uint8_t IIC::ReadByte() {
    SetSda(true);
    DelayUs(kBitUs);
    uint8_t value = 0;
    for (int bit = 7; bit >= 0; --bit) {
        SetScl(true);
        if (bit == 7) WaitSclHigh();
        DelayUs(kBitUs);
        value = static_cast<uint8_t>((value << 1) | (GetSda() ? 1 : 0));
        SetScl(false);
        DelayUs(kBitUs);
    }
    return value;
}

void IIC::SendAck(bool ack) {
    SetSda(!ack);
    DelayUs(kBitUs);
    SetScl(true);
    DelayUs(kBitUs);
    SetScl(false);
    DelayUs(kBitUs);
}

uint8_t IIC::DeviceAddress(int address, bool read) {
    return static_cast<uint8_t>((read ? 0xA1 : 0xA0) | (((address / 256) & 7) * 2));
}

int16_t IIC::PageWrite(int16_t start, const uint8_t* data, int16_t count, int16_t page) {
    stalled_ = false;
    const int end = start + count;
    int d = start;
    while (d < end) {
        int h = page - d % page;
        if (d + h > end) h = end - d;
        Start();
        if (!stalled_) WriteByte(DeviceAddress(d, false));
        if (stalled_ || !ReadAck()) {
            Stop();
            return static_cast<int16_t>(d == start ? -1 : d);
        }
        WriteByte(static_cast<uint8_t>(d & 0xFF));
        if (stalled_ || !ReadAck()) {
            Stop();
            return static_cast<int16_t>(d);
        }
        for (int a = d; a < d + h; ++a) {
            WriteByte(data[a - start]);
            if (stalled_ || !ReadAck()) {
                Stop();
                return static_cast<int16_t>(a);
            }
        }
        Stop();
        DelayUs(kWriteCycleUs);
        d += h;
    }
    return static_cast<int16_t>(end);
}

int16_t IIC::SequentialRead(int16_t start, uint8_t* data, int16_t count) {
    stalled_ = false;
    Start();
    if (!stalled_) WriteByte(DeviceAddress(start, false));
    if (stalled_ || !ReadAck()) {
        Stop();
        return -1;
    }
    WriteByte(static_cast<uint8_t>(start & 0xFF));
    if (stalled_) {
        Stop();
        return -1;
    }
    if (!ReadAck()) {
        Stop();
        return start;
    }
    Start();
    if (!stalled_) WriteByte(DeviceAddress(start, true));
    if (stalled_ || !ReadAck()) {
        Stop();
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        data[i] = ReadByte();
        if (stalled_) {
            Stop();
            return -1;
        }
        SendAck(i < count - 1);
    }
    Stop();
    return static_cast<int16_t>(start + count);
}

}  // namespace idburner
