#include "link/Usb.h"

#include <algorithm>
#include <utility>

namespace vex {

namespace {

constexpr const char* kNotInstalledNotice = "Sorry,The device has not installed yet";
constexpr int kEchoTries = 30;
constexpr uint8_t kBulkAttributes = 2;
constexpr uint8_t kInBit = 0x80;
constexpr long kHeaderLength = 6;

// Request blocks of the reads are built in one zeroed area; the longest OUT
// of a read is n + 1 = 256 bytes.
constexpr size_t kReadBlockSize = 256;
constexpr long kSequenceIndex = 16;
constexpr long kLongReadOutLength = 17;
// Reply areas, zero-filled before each IN.
constexpr size_t kShortReplyArea = 256;  // opcodes 0x07, 0x09, 0x04
constexpr size_t kLongReplyArea = 1024;  // opcode 0x16
constexpr size_t kRawReplyArea = 260;    // opcode 0x17
constexpr uint32_t kRawReadWaitMs = 100;

// The largest count each request takes: beyond it the reply would not fit
// its area, the count its byte, or the block its buffer.
constexpr int kMaxShortRead = 255;
constexpr int kMaxLongRead = 1023;
constexpr int kMaxDevRead = 256;
constexpr int kMaxI2cWrite = 510;
constexpr int kMaxRate = 255;
constexpr int kMaxRawRead = 259;
constexpr int kMaxRawWrite = 514;
constexpr int kFlashPageData = 258;

constexpr int kDevReadChunk = 16;
constexpr uint8_t kDevReadFlag = 0x81;

bool InRange(int n, int max) { return n >= 0 && n <= max; }

uint8_t AutoIncrementByte(bool autoIncrement) { return autoIncrement ? 0xFF : 0x00; }

// The OUT length of the 0x07, 0x09 and 0x04 reads is n + 1, but never less
// than the six header bytes: a shorter block would lose its opcode.
long ShortReadOutLength(int n) { return std::max<long>(n + 1, kHeaderLength); }

// Opcode 0x07: a read through the MCU's debug slave (command 0x41 for scaler
// registers, 0x44 for device offsets).
long McuReadBlock(uint8_t* block, uint8_t slave, uint8_t command, uint8_t first, int n, bool autoIncrement,
                  uint8_t sequence) {
    block[0] = slave;
    block[1] = command;
    block[2] = first;
    block[3] = AutoIncrementByte(autoIncrement);
    block[4] = static_cast<uint8_t>(n);
    block[5] = 0x07;
    // Carried only when the OUT length reaches it (n >= 16).
    block[kSequenceIndex] = sequence;
    return ShortReadOutLength(n);
}

// A write-type block: six header bytes, then the data.
std::vector<uint8_t> WriteBlock(int n, uint8_t opcode, const uint8_t* data) {
    std::vector<uint8_t> block(kHeaderLength + n, 0);
    block[5] = opcode;
    std::copy_n(data, n, block.begin() + kHeaderLength);
    return block;
}

}  // namespace

UsbLink::UsbLink(LinkHost& host, std::recursive_mutex& busMutex, platform::UsbBridgeLibrary& library,
                 platform::Clock* clock)
    : host_(host), mutex_(busMutex), library_(library), clock_(clock ? *clock : ownClock_) {}

bool UsbLink::UsbOpen() {
    std::lock_guard lock(mutex_);
    // The replaced connection is freed first: the bridge's interface can be
    // claimed by one device object at a time.
    device_.reset();
    auto device = library_.CreateDevice();
    if (!device) return false;
    if (device->DeviceCount() > 0 && !device->Open(0)) {
        device->Reset();
        device->Open(0);
    }
    if (!device->IsOpen()) return false;

    // Index 0 is the control endpoint. A later bulk endpoint of a direction
    // replaces an earlier one.
    int in = -1;
    int out = -1;
    const int count = device->EndpointCount();
    for (int i = 1; i < count; ++i) {
        const platform::UsbEndpointInfo endpoint = device->Endpoint(i);
        if (endpoint.attributes != kBulkAttributes) continue;
        if (endpoint.address & kInBit)
            in = endpoint.address;
        else
            out = endpoint.address;
    }
    if (in < 0 || out < 0) return false;
    device->SetBulkIn(static_cast<uint8_t>(in));
    device->SetBulkOut(static_cast<uint8_t>(out));
    device_ = std::move(device);
    return true;
}

void UsbLink::UsbClose() {
    std::lock_guard lock(mutex_);
    device_.reset();
}

bool UsbLink::EnsureConnection() {
    if (device_) return true;
    if (UsbOpen()) return true;
    if (UsbNoticeArmed == 1) {
        UsbNoticeArmed = 0;
        host_.ShowMessage(kNotInstalledNotice);
    }
    return false;
}

long UsbLink::Out(std::vector<uint8_t>& block, long length) {
    length = std::clamp<long>(length, 0, static_cast<long>(block.size()));
    device_->Transfer(false, block.data(), length);
    return length;
}

long UsbLink::In(std::vector<uint8_t>& reply, long length) {
    // Never ask for more than the reply area holds, whatever the OUT reported.
    length = std::clamp<long>(length, 0, static_cast<long>(reply.size()));
    device_->Transfer(true, reply.data(), length);
    return length;
}

int UsbLink::EchoTestedRead(const BlockBuilder& build, int n, long replyLength, int echoIndex, size_t replyArea,
                            uint8_t* destination) {
    ++sequence_;
    std::vector<uint8_t> block(kReadBlockSize);
    std::vector<uint8_t> reply(replyArea);
    for (int attempt = 0; attempt < kEchoTries; ++attempt) {
        if (!EnsureConnection()) return 0;
        std::fill(block.begin(), block.end(), 0);
        std::fill(reply.begin(), reply.end(), 0);
        const long carried = Out(block, build(block.data()));
        In(reply, replyLength < 0 ? carried : replyLength);
        std::copy_n(reply.begin(), n, destination);
        if (reply[echoIndex] == sequence_) return 1;
    }
    // The echo never matched: the last try's data stands.
    return 1;
}

int UsbLink::UsbRegRead(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxShortRead)) return 0;
    if (!EnsureConnection()) return 0;
    // One try, with the sequence byte as it stands.
    std::vector<uint8_t> block(kReadBlockSize);
    std::vector<uint8_t> reply(kShortReplyArea);
    const long outLength = McuReadBlock(block.data(), slave, 0x41, start, n, autoIncrement, sequence_);
    In(reply, Out(block, outLength));
    std::copy_n(reply.begin(), n, destination);
    return 1;
}

int UsbLink::UsbRegReadLong(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxLongRead)) return 0;
    auto build = [&](uint8_t* block) {
        block[0] = slave;
        block[1] = 0x41;
        block[2] = start;
        block[3] = static_cast<uint8_t>(n >> 8);
        block[4] = static_cast<uint8_t>(n);
        block[5] = 0x16;
        block[6] = AutoIncrementByte(autoIncrement);
        block[kSequenceIndex] = sequence_;
        return kLongReadOutLength;
    };
    return EchoTestedRead(build, n, n + 1, n, kLongReplyArea, destination);
}

int UsbLink::UsbDevReadChunk(uint8_t device, uint8_t offset, int n, uint8_t flag, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxShortRead)) return 0;
    auto build = [&](uint8_t* block) {
        block[0] = device;
        block[1] = offset;
        block[2] = static_cast<uint8_t>(n);
        block[3] = flag;
        block[4] = 0x10;
        block[5] = 0x09;
        block[kSequenceIndex] = sequence_;
        return ShortReadOutLength(n);
    };
    return EchoTestedRead(build, n, -1, kSequenceIndex, kShortReplyArea, destination);
}

int UsbLink::UsbDevReadViaMcu(uint8_t slave, uint8_t offset, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxShortRead)) return 0;
    auto build = [&](uint8_t* block) { return McuReadBlock(block, slave, 0x44, offset, n, autoIncrement, sequence_); };
    return EchoTestedRead(build, n, -1, kSequenceIndex, kShortReplyArea, destination);
}

int UsbLink::UsbI2cRead(uint8_t slave, uint8_t subAddress, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxShortRead)) return 0;
    auto build = [&](uint8_t* block) {
        block[0] = slave;
        block[1] = subAddress;
        block[2] = subAddress;
        block[3] = AutoIncrementByte(autoIncrement);
        block[4] = static_cast<uint8_t>(n);
        block[5] = 0x04;
        block[kSequenceIndex] = sequence_;
        return ShortReadOutLength(n);
    };
    return EchoTestedRead(build, n, -1, kSequenceIndex, kShortReplyArea, destination);
}

int UsbLink::UsbDevRead(uint8_t device, uint8_t start, int n, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxDevRead)) return 0;
    // Chunk k holds the bytes of offsets start + 16k .. (mod 256), so
    // scratch[i] is the byte of offset start + i.
    std::vector<uint8_t> scratch(kMaxDevRead, 0);
    const int chunks = (n + kDevReadChunk - 1) / kDevReadChunk;
    for (int k = 0; k < chunks; ++k) {
        const auto offset = static_cast<uint8_t>(start + kDevReadChunk * k);
        if (!UsbDevReadChunk(device, offset, kDevReadChunk, kDevReadFlag, scratch.data() + kDevReadChunk * k))
            return 0;
    }
    std::copy_n(scratch.begin(), n, destination);
    return 1;
}

int UsbLink::UsbI2cWrite(uint8_t slave, uint8_t subAddress, int n, uint8_t flag, const uint8_t* data) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxI2cWrite)) return 0;
    if (!EnsureConnection()) return 0;
    std::vector<uint8_t> block = WriteBlock(n, 0x11, data);
    block[0] = slave;
    block[1] = subAddress;
    block[2] = static_cast<uint8_t>(n >> 8);
    block[3] = static_cast<uint8_t>(n);
    block[4] = flag;
    Out(block, static_cast<long>(block.size()));
    return 1;
}

int UsbLink::UsbSetRate(int n, const uint8_t* data) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxRate)) return 0;
    if (!EnsureConnection()) return 0;
    std::vector<uint8_t> block = WriteBlock(n, 0x15, data);
    block[0] = static_cast<uint8_t>(n);
    Out(block, static_cast<long>(block.size()));
    return 1;
}

int UsbLink::UsbRawRead(uint8_t slave, uint8_t subAddress, int length, uint8_t* destination) {
    std::lock_guard lock(mutex_);
    if (!InRange(length, kMaxRawRead)) return 0;
    if (!EnsureConnection()) return 0;
    std::vector<uint8_t> block(kHeaderLength, 0);
    block[0] = slave;
    block[1] = subAddress;
    // Low byte first, unlike the other length fields.
    block[2] = static_cast<uint8_t>(length);
    block[3] = static_cast<uint8_t>(length >> 8);
    block[5] = 0x17;
    Out(block, static_cast<long>(block.size()));
    clock_.Sleep(kRawReadWaitMs);
    std::vector<uint8_t> reply(kRawReplyArea, 0);
    In(reply, length + 1);
    std::copy_n(reply.begin(), length + 1, destination);
    return 1;
}

int UsbLink::UsbRawWrite(int n, const uint8_t* bytes) {
    std::lock_guard lock(mutex_);
    if (!InRange(n, kMaxRawWrite)) return 0;
    if (!EnsureConnection()) return 0;
    std::vector<uint8_t> block = WriteBlock(n, 0x18, bytes);
    // The count byte holds the low eight bits; the OUT length carries all.
    block[0] = static_cast<uint8_t>(n);
    Out(block, static_cast<long>(block.size()));
    return 1;
}

int UsbLink::UsbWriteFlashPage(uint8_t slave, uint8_t subAddress, uint16_t word, int dataLength,
                               const uint8_t* data) {
    std::lock_guard lock(mutex_);
    if (!InRange(dataLength, kFlashPageData)) return 0;
    if (!EnsureConnection()) return 0;
    // The block always has room for a full page; the OUT carries dataLength.
    std::vector<uint8_t> block(kHeaderLength + kFlashPageData, 0);
    block[0] = slave;
    block[1] = subAddress;
    block[2] = static_cast<uint8_t>(word >> 8);
    block[3] = static_cast<uint8_t>(word);
    block[5] = 0x08;
    std::copy_n(data, dataLength, block.begin() + kHeaderLength);
    Out(block, kHeaderLength + dataLength);
    return 1;
}

}  // namespace vex
