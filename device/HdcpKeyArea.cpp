#include "device/HdcpKeyArea.h"

#include <array>
#include <mutex>
#include <utility>

#include "link/BoardLink.h"
#include "platform/Clock.h"
#include "device/HdcpKeyData.h"

namespace vex {

namespace {

constexpr int kBlock = HdcpKeyData::kBlockSize;
constexpr int kKeyBlocks = HdcpKeyData::kKeyBlocks;      // 42
constexpr int kValueBlocks = HdcpKeyData::kValueBlocks;  // 5
constexpr int kLowKeyBlocks = 32;                        // the first device's
constexpr int kDirectKeyBlocks = 41;                     // block 41 is left out
constexpr int kClearBlocks = 47;                         // 0x00-0xFF, then 0x00-0x77
constexpr uint8_t kDirectLow = 0xA0;
constexpr uint8_t kDirectRest = 0xA2;
constexpr uint8_t kValueOffset = 0x50;
constexpr uint8_t kChecksumOffset = 0x48;
constexpr uint8_t kMcuChecksumHigh = 0x4E;
constexpr uint8_t kMcuChecksumLow = 0x4F;
constexpr uint32_t kChecksumPause = 100;  // ms between the two bytes over USB
// A block read through the bridge moves 16 bytes.
constexpr int kBlockReadRoom = 16;

uint32_t SumOf(const uint8_t* bytes) {
    uint32_t sum = 0;
    for (int i = 0; i < kBlock; ++i) sum += bytes[i];
    return sum;
}

// Key block b of the data and value block v.
const uint8_t* KeyBlock(const HdcpKeyData& data, int b) { return data.HdcpKeyBytes.data() + kBlock * b; }
const uint8_t* ValueBlock(const HdcpKeyData& data, int v) { return data.HdcpKeyValues.data() + kBlock * v; }

void Take(uint8_t* to, const std::array<uint8_t, kBlock>& block) {
    for (int i = 0; i < kBlock; ++i) to[i] = block[static_cast<size_t>(i)];
}

}  // namespace

HdcpKeyArea::HdcpKeyArea(BoardLink& link, platform::Clock& clock, Setup setup, Progress progress)
    : link_(link), clock_(clock), setup_(setup), progress_(std::move(progress)) {}

bool HdcpKeyArea::CarriesKey() const { return link_.CarriesPlainI2c(); }

void HdcpKeyArea::Report(int position) {
    if (progress_) progress_(position);
}

void HdcpKeyArea::EepromWait() {
    const uint64_t p = static_cast<uint64_t>(setup_.speedPosition > 0 ? setup_.speedPosition : 0);
    link_.pacer().SpinTurns(p * 1000 * p * 500);
}

uint8_t HdcpKeyArea::KeyDevice(bool direct, int block) const {
    if (block < kLowKeyBlocks) return direct ? kDirectLow : setup_.keyAddress;
    return RestDevice(direct);
}

uint8_t HdcpKeyArea::KeyOffset(int block) {
    return static_cast<uint8_t>(kBlock * (block < kLowKeyBlocks ? block : block - kLowKeyBlocks));
}

uint8_t HdcpKeyArea::RestDevice(bool direct) const {
    return direct ? kDirectRest : static_cast<uint8_t>(setup_.keyAddress + 2);
}

// Direct Connect.

void HdcpKeyArea::WriteBlockDirect(uint8_t device, uint8_t offset, const uint8_t* bytes) {
    if (!CarriesKey()) return;
    std::array<uint8_t, 2 + kBlock> message{device, offset};
    for (int i = 0; i < kBlock; ++i) message[static_cast<size_t>(2 + i)] = bytes[i];
    link_.BusWrite(message);
    message.fill(0);
    EepromWait();
}

bool HdcpKeyArea::ReadBlockDirect(uint8_t device, uint8_t offset, uint8_t* bytes) {
    if (!CarriesKey()) return false;
    std::array<uint8_t, kBlockReadRoom> buffer{};
    const bool ok = link_.BusRead(device, offset, kBlock, buffer);
    EepromWait();
    if (ok) {
        for (int i = 0; i < kBlock; ++i) bytes[i] = buffer[static_cast<size_t>(i)];
    }
    buffer.fill(0);
    return ok;
}

bool HdcpKeyArea::HdcpWriteEeprom(const HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    Report(0);
    for (int b = 0; b < kDirectKeyBlocks; ++b) {
        WriteBlockDirect(KeyDevice(true, b), KeyOffset(b), KeyBlock(data, b));
        Report(b + 1);
    }
    Report(42);
    for (int v = 0; v < kValueBlocks; ++v) {
        WriteBlockDirect(kDirectRest, static_cast<uint8_t>(kValueOffset + kBlock * v), ValueBlock(data, v));
        Report(43 + v);
    }
    Report(50);
    return true;
}

bool HdcpKeyArea::HdcpVerifyEeprom(const HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    Report(50);
    // A link that carries nothing never verifies (not even a sum of 0).
    bool ok = CarriesKey();
    uint32_t sum = 0;
    std::array<uint8_t, kBlock> block{};
    for (int b = 0; b < kDirectKeyBlocks && ok; ++b) {
        ok = ReadBlockDirect(KeyDevice(true, b), KeyOffset(b), block.data());
        sum += SumOf(block.data());
        Report(51 + b);
    }
    Report(92);
    for (int v = 0; v < kValueBlocks && ok; ++v) {
        ok = ReadBlockDirect(kDirectRest, static_cast<uint8_t>(kValueOffset + kBlock * v), block.data());
        sum += SumOf(block.data());
        Report(93 + v);
    }
    block.fill(0);
    Report(100);
    return ok && sum == data.HdcpKeySum;
}

void HdcpKeyArea::HdcpReadEeprom(HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    std::array<uint8_t, kBlock> block{};
    for (int b = 0; b < kKeyBlocks; ++b) {
        if (ReadBlockDirect(KeyDevice(true, b), KeyOffset(b), block.data())) {
            Take(data.HdcpKeyBytes.data() + kBlock * b, block);
        }
        Report(2 * b + 2);
    }
    Report(84);
    for (int v = 0; v < kValueBlocks; ++v) {
        if (ReadBlockDirect(kDirectRest, static_cast<uint8_t>(kValueOffset + kBlock * v), block.data())) {
            Take(data.HdcpKeyValues.data() + kBlock * v, block);
        }
        Report(86 + 2 * v);
    }
    block.fill(0);
    Report(100);
}

void HdcpKeyArea::HdcpClearEeprom() {
    std::lock_guard bus(link_.BusMutex());
    const std::array<uint8_t, kBlock> zeros{};
    Report(0);
    for (int b = 0; b < kClearBlocks; ++b) {
        WriteBlockDirect(KeyDevice(true, b), KeyOffset(b), zeros.data());
        Report(2 * b + 2);
    }
    Report(100);
}

// Through MCU.

void HdcpKeyArea::WriteBlockViaMcu(uint8_t device, uint8_t offset, const uint8_t* bytes, bool sendDevice) {
    if (!CarriesKey()) return;
    link_.SetDeviceAddress(device);
    for (int i = 0; i < kBlock; ++i) link_.DevWriteViaMcu(static_cast<uint8_t>(offset + i), bytes[i], sendDevice);
}

bool HdcpKeyArea::ReadBlockViaMcu(uint8_t device, uint8_t offset, uint8_t* bytes) {
    if (!CarriesKey()) return false;
    link_.SetDeviceAddress(device);
    std::array<uint8_t, 256> buffer{};
    const bool ok = link_.DevReadViaMcu(offset, kBlock - 1, true, buffer);
    // Over the printer port each byte lands at its offset, over USB the
    // block comes first.
    const size_t first = link_.DevReadViaMcuOffsetFirst() ? 0 : offset;
    if (ok) {
        for (int i = 0; i < kBlock; ++i) bytes[i] = buffer[first + static_cast<size_t>(i)];
    }
    buffer.fill(0);
    return ok;
}

bool HdcpKeyArea::HdcpWriteViaMcu(const HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    for (int b = 0; b < kKeyBlocks; ++b) {
        WriteBlockViaMcu(KeyDevice(false, b), KeyOffset(b), KeyBlock(data, b), b == 0 || b == kLowKeyBlocks);
        Report(b + 1);
    }
    Report(42);
    for (int v = 0; v < kValueBlocks; ++v) {
        WriteBlockViaMcu(RestDevice(false), static_cast<uint8_t>(kValueOffset + kBlock * v), ValueBlock(data, v),
                         v == 0);
        Report(43 + v);
    }
    Report(50);
    return true;
}

bool HdcpKeyArea::HdcpVerifyViaMcu(const HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    Report(50);
    bool ok = CarriesKey();
    uint32_t sum = 0;
    std::array<uint8_t, kBlock> block{};
    for (int b = 0; b < kKeyBlocks && ok; ++b) {
        ok = ReadBlockViaMcu(KeyDevice(false, b), KeyOffset(b), block.data());
        sum += SumOf(block.data());
        Report(51 + b);
    }
    for (int v = 0; v < kValueBlocks && ok; ++v) {
        ok = ReadBlockViaMcu(RestDevice(false), static_cast<uint8_t>(kValueOffset + kBlock * v), block.data());
        sum += SumOf(block.data());
        Report(93 + v);
    }
    block.fill(0);
    Report(100);
    return ok && sum == data.HdcpKeySum;
}

void HdcpKeyArea::HdcpReadViaMcu(HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    std::array<uint8_t, kBlock> block{};
    for (int b = 0; b < kKeyBlocks; ++b) {
        if (ReadBlockViaMcu(KeyDevice(false, b), KeyOffset(b), block.data())) {
            Take(data.HdcpKeyBytes.data() + kBlock * b, block);
        }
        Report(2 * b + 2);
    }
    Report(84);
    for (int v = 0; v < kValueBlocks; ++v) {
        if (ReadBlockViaMcu(RestDevice(false), static_cast<uint8_t>(kValueOffset + kBlock * v), block.data())) {
            Take(data.HdcpKeyValues.data() + kBlock * v, block);
        }
        Report(86 + 2 * v);
    }
    block.fill(0);
    Report(100);
}

void HdcpKeyArea::HdcpClearViaMcu() {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    const std::array<uint8_t, kBlock> zeros{};
    constexpr int kFirstValueBlock = kKeyBlocks;  // 0x50 of the second device
    for (int b = 0; b < kClearBlocks; ++b) {
        const bool sendDevice = b == 0 || b == kLowKeyBlocks || b == kFirstValueBlock;
        WriteBlockViaMcu(KeyDevice(false, b), KeyOffset(b), zeros.data(), sendDevice);
        Report(2 * b + 2);
    }
    Report(100);
}

void HdcpKeyArea::WriteChecksumPlace(bool direct, uint32_t sum) {
    std::lock_guard bus(link_.BusMutex());
    const auto high = static_cast<uint8_t>(sum >> 8);
    const auto low = static_cast<uint8_t>(sum);
    if (!CarriesKey()) return;
    if (direct) {
        const std::array<uint8_t, 10> message{kDirectRest, kChecksumOffset, 0, 0, 0, 0, 0, 0, high, low};
        link_.BusWrite(message);
        return;
    }
    link_.SetDeviceAddress(RestDevice(false));
    link_.DevWriteViaMcu(kMcuChecksumHigh, high);
    // The bridge does not wait for the part's acknowledge: the second byte
    // waits out the first one's write.
    if (!link_.ReportsAcknowledge()) clock_.Sleep(kChecksumPause);
    link_.DevWriteViaMcu(kMcuChecksumLow, low);
}

}  // namespace vex
