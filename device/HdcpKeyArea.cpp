/*
 * Moves the HDCP key image between a HdcpKeyData and two EEPROM parts, either straight over the
 * PC's bus (0xA0 and 0xA2) or through the MCU at setup's key address and the address two above it.
 * Key blocks below 32 go to the first part at kBlock times their index; the rest, and the value
 * blocks at 0x50, go to the second part. Each read, write, verify and clear holds the bus for its
 * whole run and reports progress positions up to 100. A failure leaves its message in failure_
 * through Fail. A verify reads each block back and compares the byte sum with the data's
 * HdcpKeySum.
 */
#include "device/HdcpKeyArea.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "device/BoardBusLink.h"
#include "device/EepromWriteCycle.h"
#include "device/HdcpKeyData.h"
#include "platform/Clock.h"
#include "platform/WriteCycleWait.h"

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

// Returns the unsigned sum of one block's kBlock bytes. The verifies add these up over the blocks
// they read and compare the total with HdcpKeySum.
uint32_t SumOf(const uint8_t* bytes) {
    uint32_t sum = 0;
    for (int i = 0; i < kBlock; ++i) sum += bytes[i];
    return sum;
}

// Key block b of the data and value block v.
const uint8_t* KeyBlock(const HdcpKeyData& data, int b) { return data.HdcpKeyBytes.data() + kBlock * b; }
// Value block v starts kBlock * v into HdcpKeyValues, just as key block b does in HdcpKeyBytes.
// Callers keep b below kKeyBlocks and v below kValueBlocks.
const uint8_t* ValueBlock(const HdcpKeyData& data, int v) { return data.HdcpKeyValues.data() + kBlock * v; }

}  // namespace

// Keeps a reference to the link behind bus, so the area must not outlive that link. progress may
// be empty; Report then does nothing.
HdcpKeyArea::HdcpKeyArea(BoardBus bus, platform::Clock& clock, Setup setup, Progress progress)
    : link_(LinkBehind(bus)), clock_(clock), setup_(setup), progress_(std::move(progress)) {}

// Only a link that carries plain I2C moves key bytes. On any other link the block writes and
// clears skip their blocks and report success, while the reads and verifies fail.
bool HdcpKeyArea::CarriesKey() const { return link_.CarriesPlainI2c(); }

void HdcpKeyArea::Report(int position) {
    if (progress_) progress_(position);
}

// Spins speedPosition squared times 500,000 turns of the pacer, and nothing for a position of 0 or
// below. For example, position 2 gives 2 * 1000 * 2 * 500 = 2,000,000 turns.
void HdcpKeyArea::EepromWait() {
    const uint64_t p = static_cast<uint64_t>(setup_.speedPosition > 0 ? setup_.speedPosition : 0);
    link_.pacer().SpinTurns(p * 1000 * p * 500);
}

// Appends the not-stored note when WaitOutBlock set notStored_, then clears the flag so it cannot
// carry over to a later failure. It returns false so that callers can write "ok || Fail(...)".
bool HdcpKeyArea::Fail(const std::string& what) {
    failure_ = what;
    if (notStored_) failure_ += ": the EEPROM did not finish storing it";
    notStored_ = false;
    return false;
}

std::string HdcpKeyArea::BlockName(bool value, int block) {
    return std::string(value ? "value block " : "key block ") + std::to_string(block);
}

// Blocks 0-31 are on the first part: 0xA0 when direct, setup's keyAddress through the MCU. From
// block 32 on, the block is on RestDevice's part.
uint8_t HdcpKeyArea::KeyDevice(bool direct, int block) const {
    if (block < kLowKeyBlocks) return direct ? kDirectLow : setup_.keyAddress;
    return RestDevice(direct);
}

// Gives the offset within the block's part, counting again from 0 on the second part. For example,
// block 5 is at kBlock * 5 and block 35 at kBlock * 3.
uint8_t HdcpKeyArea::KeyOffset(int block) {
    return static_cast<uint8_t>(kBlock * (block < kLowKeyBlocks ? block : block - kLowKeyBlocks));
}

// This is the second part: 0xA2 when direct, keyAddress + 2 through the MCU. With keyAddress 0xA0
// both paths give the same address.
uint8_t HdcpKeyArea::RestDevice(bool direct) const {
    return direct ? kDirectRest : static_cast<uint8_t>(setup_.keyAddress + 2);
}

// Direct Connect.

bool HdcpKeyArea::WriteBlockDirect(uint8_t device, uint8_t offset, const uint8_t* bytes) {
    // On a link that carries no key, the block is skipped and counts as written. It is the verify,
    // which starts from CarriesKey, that reports this.
    if (!CarriesKey()) return true;
    std::array<uint8_t, 2 + kBlock> message{device, offset};
    for (int i = 0; i < kBlock; ++i) message[static_cast<size_t>(2 + i)] = bytes[i];
    const bool sent = link_.BusWrite(message);
    // The copy of the key bytes is zeroed as soon as the write returns, whether or not it went
    // out.
    message.fill(0);
    if (!sent) return false;
    // The speed's fixed spin comes first, then WaitOutBlock waits until the part has stored the
    // block.
    EepromWait();
    return WaitOutBlock(device, offset, std::span<const uint8_t>(bytes, kBlock));
}

bool HdcpKeyArea::WaitOutBlock(uint8_t device, uint8_t offset, std::span<const uint8_t> bytes) {
    // The speed's wait is a minimum, no measure of the part: a 24C02 takes
    // up to 5 ms (some parts 10 ms) to store a block, and the next block
    // would not be acknowledged (over the bridge: would be lost) before.
    if (WaitOutWrite(link_, clock_, device, offset, bytes)) return true;
    // Marks the failure as the part not storing the block, which Fail adds to its message.
    notStored_ = true;
    return false;
}

bool HdcpKeyArea::ReadBackBlock(platform::WriteCycleDeadline& deadline, bool direct, uint8_t device, uint8_t offset,
                                const uint8_t* written, uint8_t* bytes) {
    // Reads until the block matches written or the shared deadline ends. The result says only
    // whether the last read came through, so a block that still differs counts only through the
    // sum the verify compares at the end.
    bool ok = false;
    deadline.Retry([&] {
        ok = direct ? ReadBlockDirect(device, offset, bytes) : ReadBlockViaMcu(device, offset, bytes);
        return ok && std::equal(bytes, bytes + kBlock, written);
    });
    return ok;
}

bool HdcpKeyArea::ReadBlockDirect(uint8_t device, uint8_t offset, uint8_t* bytes) {
    if (!CarriesKey()) return false;
    // There is room for a 16-byte bridge read; only the first kBlock bytes are kept, and only when
    // the read came through.
    std::array<uint8_t, kBlockReadRoom> buffer{};
    const bool ok = link_.BusRead(device, offset, kBlock, buffer);
    // The speed spin follows every read, whether it failed or not, before the next access.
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
    // Only 41 of the 42 key blocks are written here. Progress goes 1-41 and then jumps to 42.
    for (int b = 0; b < kDirectKeyBlocks; ++b) {
        if (!WriteBlockDirect(KeyDevice(true, b), KeyOffset(b), KeyBlock(data, b))) {
            return Fail("writing " + BlockName(false, b) + " failed");
        }
        Report(b + 1);
    }
    Report(42);
    for (int v = 0; v < kValueBlocks; ++v) {
        // Value block v goes to 0xA2 at 0x50 + kBlock * v.
        if (!WriteBlockDirect(kDirectRest, static_cast<uint8_t>(kValueOffset + kBlock * v), ValueBlock(data, v))) {
            return Fail("writing " + BlockName(true, v) + " failed");
        }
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
    // One deadline is created before the first block and shared by every block's retries.
    platform::WriteCycleDeadline deadline(clock_);
    for (int b = 0; b < kDirectKeyBlocks && ok; ++b) {
        ok = ReadBackBlock(deadline, true, KeyDevice(true, b), KeyOffset(b), KeyBlock(data, b), block.data());
        // The sum takes the block as it was last read, whether it matched or not. After a failed
        // read the loop stops and the result is false regardless.
        sum += SumOf(block.data());
        Report(51 + b);
    }
    Report(92);
    for (int v = 0; v < kValueBlocks && ok; ++v) {
        ok = ReadBackBlock(deadline, true, kDirectRest, static_cast<uint8_t>(kValueOffset + kBlock * v),
                           ValueBlock(data, v), block.data());
        sum += SumOf(block.data());
        Report(93 + v);
    }
    block.fill(0);
    Report(100);
    // Both conditions must hold: every read came through, and the total equals HdcpKeySum. A sum
    // of 0 over a link that carries nothing still fails, because ok started false.
    return ok && sum == data.HdcpKeySum;
}

bool HdcpKeyArea::ReadArea(HdcpKeyData& data, bool direct) {
    if (!CarriesKey()) return Fail("this link carries no key transfer (only IIC and USB do)");
    // The blocks go to data only once every one came through, so a failed
    // read never passes for the part's bytes; what it took is wiped.
    HdcpKeyData read;
    const auto readBlock = [&](uint8_t device, uint8_t offset, uint8_t* bytes) {
        return direct ? ReadBlockDirect(device, offset, bytes) : ReadBlockViaMcu(device, offset, bytes);
    };
    // All 42 key blocks are read, including block 41, although the direct write and verify stop at
    // 41.
    for (int b = 0; b < kKeyBlocks; ++b) {
        if (!readBlock(KeyDevice(direct, b), KeyOffset(b), read.HdcpKeyBytes.data() + kBlock * b)) {
            return Fail("reading " + BlockName(false, b) + " failed");
        }
        // Progress advances two per block, so key block 41 reports 84; value block 4 later reports
        // 94.
        Report(2 * b + 2);
    }
    Report(84);
    for (int v = 0; v < kValueBlocks; ++v) {
        if (!readBlock(RestDevice(direct), static_cast<uint8_t>(kValueOffset + kBlock * v),
                       read.HdcpKeyValues.data() + kBlock * v)) {
            return Fail("reading " + BlockName(true, v) + " failed");
        }
        Report(86 + 2 * v);
    }
    // Only the key bytes and values are copied; data's HdcpKeySum stays as it was.
    data.HdcpKeyBytes = read.HdcpKeyBytes;
    data.HdcpKeyValues = read.HdcpKeyValues;
    Report(100);
    return true;
}

bool HdcpKeyArea::HdcpReadEeprom(HdcpKeyData& data) {
    // The lock is held across ReadArea, which takes none itself.
    std::lock_guard bus(link_.BusMutex());
    return ReadArea(data, true);
}

bool HdcpKeyArea::HdcpClearEeprom() {
    std::lock_guard bus(link_.BusMutex());
    const std::array<uint8_t, kBlock> zeros{};
    Report(0);
    // Clears 47 blocks. Blocks 0-31 fill the first part; blocks 32-46 run on the second part up to
    // kBlock * 14, past the key blocks and into the value area.
    for (int b = 0; b < kClearBlocks; ++b) {
        if (!WriteBlockDirect(KeyDevice(true, b), KeyOffset(b), zeros.data())) {
            return Fail("clearing block " + std::to_string(b) + " failed");
        }
        Report(2 * b + 2);
    }
    Report(100);
    return true;
}

// Through MCU.

bool HdcpKeyArea::WriteBlockViaMcu(uint8_t device, uint8_t offset, const uint8_t* bytes, bool sendDevice) {
    if (!CarriesKey()) return true;
    // The part's address is set once per block. Each byte then goes as its own MCU write at offset
    // + i, and the first write that fails ends the block.
    link_.SetDeviceAddress(device);
    for (int i = 0; i < kBlock; ++i) {
        if (!link_.DevWriteViaMcu(static_cast<uint8_t>(offset + i), bytes[i], sendDevice)) return false;
    }
    return true;
}

bool HdcpKeyArea::ReadBlockViaMcu(uint8_t device, uint8_t offset, uint8_t* bytes) {
    if (!CarriesKey()) return false;
    link_.SetDeviceAddress(device);
    std::array<uint8_t, 256> buffer{};
    // The 256-byte buffer lets the reply land at the block's own offset on links that place it
    // there.
    const bool ok = link_.DevReadViaMcu(offset, kBlock - 1, true, buffer);
    // Over the printer port each byte lands at its offset, over USB the
    // block comes first.
    const size_t first = link_.DevReadViaMcuOffsetFirst() ? 0 : offset;
    if (ok) {
        // Over the printer port, a block at offset 0x50 is taken from buffer[0x50] onward; over
        // USB it is taken from buffer[0] onward.
        for (int i = 0; i < kBlock; ++i) bytes[i] = buffer[first + static_cast<size_t>(i)];
    }
    buffer.fill(0);
    return ok;
}

bool HdcpKeyArea::HdcpWriteViaMcu(const HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    // McuStop is called before any block goes through the MCU.
    link_.McuStop();
    for (int b = 0; b < kKeyBlocks; ++b) {
        // sendDevice is true only for the first block on each part, blocks 0 and 32; value block 0
        // gets it the same way.
        if (!WriteBlockViaMcu(KeyDevice(false, b), KeyOffset(b), KeyBlock(data, b), b == 0 || b == kLowKeyBlocks)) {
            return Fail("writing " + BlockName(false, b) + " failed");
        }
        Report(b + 1);
    }
    Report(42);
    for (int v = 0; v < kValueBlocks; ++v) {
        if (!WriteBlockViaMcu(RestDevice(false), static_cast<uint8_t>(kValueOffset + kBlock * v), ValueBlock(data, v),
                              v == 0)) {
            return Fail("writing " + BlockName(true, v) + " failed");
        }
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
    platform::WriteCycleDeadline deadline(clock_);
    // Unlike the direct verify, all 42 key blocks are read back here, reporting 51-92 before the
    // value blocks report 93-97.
    for (int b = 0; b < kKeyBlocks && ok; ++b) {
        ok = ReadBackBlock(deadline, false, KeyDevice(false, b), KeyOffset(b), KeyBlock(data, b), block.data());
        sum += SumOf(block.data());
        Report(51 + b);
    }
    for (int v = 0; v < kValueBlocks && ok; ++v) {
        ok = ReadBackBlock(deadline, false, RestDevice(false), static_cast<uint8_t>(kValueOffset + kBlock * v),
                           ValueBlock(data, v), block.data());
        sum += SumOf(block.data());
        Report(93 + v);
    }
    block.fill(0);
    Report(100);
    return ok && sum == data.HdcpKeySum;
}

bool HdcpKeyArea::HdcpReadViaMcu(HdcpKeyData& data) {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    return ReadArea(data, false);
}

bool HdcpKeyArea::HdcpClearViaMcu() {
    std::lock_guard bus(link_.BusMutex());
    link_.McuStop();
    const std::array<uint8_t, kBlock> zeros{};
    constexpr int kFirstValueBlock = kKeyBlocks;  // 0x50 of the second device
    for (int b = 0; b < kClearBlocks; ++b) {
        // sendDevice marks the first block on each part and the first block of the value area.
        const bool sendDevice = b == 0 || b == kLowKeyBlocks || b == kFirstValueBlock;
        if (!WriteBlockViaMcu(KeyDevice(false, b), KeyOffset(b), zeros.data(), sendDevice)) {
            return Fail("clearing block " + std::to_string(b) + " failed");
        }
        Report(2 * b + 2);
    }
    Report(100);
    return true;
}

bool HdcpKeyArea::WriteChecksumPlace(bool direct, uint32_t sum) {
    std::lock_guard bus(link_.BusMutex());
    // Only the low 16 bits of sum are stored. For example, 0x12345 gives high 0x23 and low 0x45.
    const auto high = static_cast<uint8_t>(sum >> 8);
    const auto low = static_cast<uint8_t>(sum);
    if (!CarriesKey()) return true;
    if (direct) {
        // When direct, eight bytes are written at 0x48 of 0xA2: six zeros, then high and low. The
        // checksum therefore lands at 0x4E and 0x4F, the same offsets the MCU path writes.
        const std::array<uint8_t, 10> message{kDirectRest, kChecksumOffset, 0, 0, 0, 0, 0, 0, high, low};
        // place holds the eight data bytes without the address and offset, so that WaitOutBlock
        // can read them back.
        const std::span<const uint8_t> place(message.begin() + 2, message.end());
        // A failed send skips the wait. Either failure goes to Fail.
        return (link_.BusWrite(message) && WaitOutBlock(kDirectRest, kChecksumOffset, place)) ||
               Fail("writing the checksum failed");
    }
    link_.SetDeviceAddress(RestDevice(false));
    // Through the MCU, the two bytes go one at a time to the second part, high byte first.
    if (!link_.DevWriteViaMcu(kMcuChecksumHigh, high)) return Fail("writing the checksum failed");
    // The bridge does not wait for the part's acknowledge: the second byte
    // waits out the first one's write.
    if (!link_.ReportsAcknowledge()) clock_.Sleep(kChecksumPause);
    return link_.DevWriteViaMcu(kMcuChecksumLow, low) || Fail("writing the checksum failed");
}

}  // namespace vex
