/*
 * Drives an I2C bus by hand through the printer port's registers, and builds EEPROM-style page
 * writes and sequential reads on top of it. The line setters and getters translate between line
 * levels and the inverted or direct register bits. Start, Stop, WriteByte, ReadByte and the
 * acknowledge steps build bus phases from them, each paced by DelayUs. failed_ is shared by every
 * step of one transfer: PageWrite and SequentialRead clear it at their start, and once a port read
 * fails or the clock stalls, the later checks see it and the transfer ends with -1.
 */
#include "burner/idburner/BurnerIic.h"

#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/WriteCycleWait.h"

namespace idburner {

namespace {

constexpr uint8_t kSdaBit = 0x80;  // data register, and status for SDA in
constexpr uint8_t kSclBit = 0x08;  // control register, and status for SCL in

}  // namespace

IIC::IIC(platform::PortIo& port, platform::Clock& clock) : port_(port), clock_(clock) {}

void IIC::SetSda(bool high) {
    // The other bits are written back as read; without them nothing is written.
    const auto data = port_.ReadPort(kDataPort);
    // A failed read marks the transfer failed and leaves the data register unwritten.
    if (!data) {
        failed_ = true;
        return;
    }
    // Inverted wiring: clearing bit 7 releases SDA high, and setting it pulls SDA low.
    port_.WritePort(kDataPort, high ? static_cast<uint8_t>(*data & ~kSdaBit) : static_cast<uint8_t>(*data | kSdaBit));
}

void IIC::SetScl(bool high) {
    const auto control = port_.ReadPort(kControlPort);
    if (!control) {
        failed_ = true;
        return;
    }
    // SCL is wired direct: bit 3 set means the line is high.
    port_.WritePort(kControlPort,
                    high ? static_cast<uint8_t>(*control | kSclBit) : static_cast<uint8_t>(*control & ~kSclBit));
}

bool IIC::GetSda() {
    const auto status = port_.ReadPort(kStatusPort);
    if (!status) failed_ = true;
    // A failed read counts as SDA high, which ReadAck takes as no acknowledge.
    return !status || (*status & kSdaBit) == 0;
}

bool IIC::GetScl() {
    const auto status = port_.ReadPort(kStatusPort);
    if (!status) failed_ = true;
    // A failed read counts as SCL low, so WaitSclHigh keeps polling only until it sees failed_.
    return status && (*status & kSclBit) != 0;
}

void IIC::DelayUs(int32_t n) {
    const int64_t frequency = clock_.PerformanceFrequency();
    // Example: at a frequency of 10,000,000 counts a second, an n of 6 gives 60,000,000, which
    // rounds to 60 ticks.
    const int64_t product = frequency * static_cast<int64_t>(n);
    // To the nearest count, halves away from zero.
    const int64_t ticks = product >= 0 ? (product + 500'000) / 1'000'000 : (product - 500'000) / 1'000'000;
    // Rounding can give 0 ticks for a small n on a slow counter, and then there is nothing to wait
    // for.
    if (ticks <= 0) return;
    const int64_t start = clock_.PerformanceCounter();
    while (clock_.PerformanceCounter() - start < ticks) {
    }
}

bool IIC::WaitSclHigh() {
    if (failed_) return false;
    // At 10,000,000 counts a second, this bound is 250,000 counts.
    const int64_t bound = clock_.PerformanceFrequency() * kSclWaitUs / 1'000'000;
    const int64_t start = clock_.PerformanceCounter();
    while (!GetScl()) {
        // A stall and a failed read both end the wait, and failed_ stays set for the rest of the
        // transfer.
        if (failed_ || clock_.PerformanceCounter() - start >= bound) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

void IIC::Start() {
    SetScl(true);
    WaitSclHigh();
    // SDA is raised before it falls, so that its fall while SCL is high is a START.
    SetSda(true);
    DelayUs(kBitUs);
    SetSda(false);
    DelayUs(kBitUs);
    // SCL is left low, where SDA may change without being taken as a START or STOP.
    SetScl(false);
    DelayUs(kBitUs);
}

void IIC::Stop() {
    SetSda(false);
    DelayUs(kBitUs);
    // SDA rises only after SCL is high, which makes the rise a STOP.
    SetScl(true);
    WaitSclHigh();
    DelayUs(kBitUs);
    SetSda(true);
    DelayUs(kBitUs);
}

void IIC::WriteByte(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
        // Most significant bit first, and SDA changes only while SCL is low.
        SetSda(((value >> bit) & 1) != 0);
        DelayUs(kBitUs);
        SetScl(true);
        // Clock stretching is waited for only on a byte's first clock; the later bits are clocked
        // without checking SCL.
        if (bit == 7) WaitSclHigh();
        DelayUs(kBitUs);
        SetScl(false);
        DelayUs(kBitUs);
    }
}

bool IIC::ReadAck() {
    // SDA is released so the slave can pull it low for an acknowledge, which is sampled while SCL
    // is high.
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
    // SDA stays released for all eight bits; each bit is sampled while SCL is high, most
    // significant first.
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
    // An acknowledge pulls SDA low; a false ack leaves it high, which tells the slave the read is
    // over.
    SetSda(!ack);
    DelayUs(kBitUs);
    SetScl(true);
    DelayUs(kBitUs);
    SetScl(false);
    DelayUs(kBitUs);
}

uint8_t IIC::DeviceAddress(int address, bool read) {
    // Bits 8 to 10 of the address become the block bits: address 300 gives 0xA2 for a write and
    // 0xA3 for a read.
    return static_cast<uint8_t>((read ? 0xA1 : 0xA0) | (((address / 256) & 7) * 2));
}

IIC::Answer IIC::Acknowledge() {
    if (failed_) return Answer::Failed;
    // A transfer that has already failed is not clocked any further.
    const bool acked = ReadAck();
    if (failed_) return Answer::Failed;
    return acked ? Answer::Acked : Answer::Refused;
}

int16_t IIC::Abandon() {
    Stop();
    return -1;
}

int16_t IIC::PageWrite(int16_t start, const uint8_t* data, int16_t count, int16_t page) {
    failed_ = false;
    const int end = start + count;
    int d = start;
    while (d < end) {
        // Each page ends at the next multiple of page: a start of 5 with a page of 8 writes 5 to 7
        // first, then 8 to 15.
        int h = page - d % page;
        if (d + h > end) h = end - d;
        Start();
        // Only bits 0 to 7 of the address go into the word address byte; the higher bits travel in
        // the device address.
        if (!failed_) WriteByte(DeviceAddress(d, false));
        Answer answer = Acknowledge();
        if (answer == Answer::Failed) return Abandon();
        if (answer == Answer::Refused) {
            Stop();
            // A refusal of the first device address means no part answered, so it reads as -1; a
            // later refusal reports the page where the transfer stopped.
            return static_cast<int16_t>(d == start ? -1 : d);
        }
        WriteByte(static_cast<uint8_t>(d & 0xFF));
        answer = Acknowledge();
        if (answer == Answer::Failed) return Abandon();
        if (answer == Answer::Refused) {
            Stop();
            return static_cast<int16_t>(d);
        }
        for (int a = d; a < d + h; ++a) {
            WriteByte(data[a - start]);
            answer = Acknowledge();
            if (answer == Answer::Failed) return Abandon();
            if (answer == Answer::Refused) {
                Stop();
                return static_cast<int16_t>(a);
            }
        }
        // The STOP starts the part's internal write of this page.
        Stop();
        // The pause covers a typical part's write cycle; a slower one (10 ms)
        // is polled until it answers again, so the next page or the read
        // that follows finds it ready.
        DelayUs(kWriteCycleUs);
        const uint8_t device = DeviceAddress(d, false);
        platform::WaitOutWriteCycle(clock_, [&] { return AddressAnswered(device); });
        // failed_ set while polling ends the whole write.
        if (failed_) return Abandon();
        d += h;
    }
    return static_cast<int16_t>(end);
}

bool IIC::AddressAnswered(uint8_t device) {
    Start();
    if (!failed_) WriteByte(device);
    const Answer answer = Acknowledge();
    Stop();
    return answer == Answer::Acked;
}

int16_t IIC::SequentialRead(int16_t start, uint8_t* data, int16_t count) {
    failed_ = false;
    Start();
    // The read position is set by writing the word address, and a repeated START then switches to
    // reading.
    if (!failed_) WriteByte(DeviceAddress(start, false));
    // A refused device address and a failed one both give -1.
    if (Acknowledge() != Answer::Acked) return Abandon();
    WriteByte(static_cast<uint8_t>(start & 0xFF));
    const Answer word = Acknowledge();
    if (word == Answer::Failed) return Abandon();
    if (word == Answer::Refused) {
        Stop();
        // start itself reports a refused word address, which callers tell apart from a good
        // result.
        return start;
    }
    Start();
    if (!failed_) WriteByte(DeviceAddress(start, true));
    if (Acknowledge() != Answer::Acked) return Abandon();
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = ReadByte();
        if (failed_) return Abandon();
        data[i] = byte;
        // Every byte but the last is acknowledged; the last gets no acknowledge before the STOP.
        SendAck(i < count - 1);
    }
    Stop();
    // The STOP's clock wait can still fail the read after all the bytes have arrived.
    return failed_ ? int16_t{-1} : static_cast<int16_t>(start + count);
}

}  // namespace idburner
