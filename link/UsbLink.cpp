#include "link/UsbLink.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "platform/HardwareSettings.h"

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

UsbLink::UsbLink(LinkHost& host, BusLock& busLock, platform::UsbBridgeLibrary& library, platform::Clock& clock)
    : host_(host), lock_(busLock), library_(library), clock_(clock) {}

void UsbLink::ArmNotice() {
    std::lock_guard lock(lock_);
    noticeArmed_ = true;
}

void UsbLink::DisarmNotice() {
    std::lock_guard lock(lock_);
    noticeArmed_ = false;
}

void UsbLink::NewAction() {
    std::lock_guard lock(lock_);
    inUseTold_ = false;
}

void UsbLink::BeginRun() {
    std::lock_guard lock(lock_);
    ++runDepth_;
}

void UsbLink::EndRun() {
    std::lock_guard lock(lock_);
    if (runDepth_ > 0 && --runDepth_ == 0) refusedInRun_ = false;
}

bool UsbLink::NoticeArmed() const {
    std::lock_guard lock(lock_);
    return noticeArmed_;
}

uint8_t UsbLink::Sequence() const {
    std::lock_guard lock(lock_);
    return sequence_;
}

bool UsbLink::UsbOpen() {
    std::lock_guard lock(lock_);
    // The replaced connection is freed first: the bridge's interface can be
    // claimed by one device object at a time.
    device_.reset();
    openError_.clear();
    inUse_ = false;
    auto device = library_.CreateDevice();
    if (!device) return false;
    // A bridge another program holds is left alone: a reset would abort
    // what that program is doing on it.
    if (device->DeviceCount() > 0 && !device->Open(0) && !device->InUse()) {
        device->Reset();
        device->Open(0);
    }
    if (!device->IsOpen()) {
        openError_ = device->OpenError();
        inUse_ = device->InUse();
        return false;
    }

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
    if (in < 0 || out < 0) {
        openError_ = "The USB bridge offers no bulk IN and OUT endpoints";
        return false;
    }
    device->SetBulkIn(static_cast<uint8_t>(in));
    device->SetBulkOut(static_cast<uint8_t>(out));
    device_ = std::move(device);
    return true;
}

void UsbLink::UsbClose() {
    std::lock_guard lock(lock_);
    device_.reset();
}

bool UsbLink::EnsureConnection() {
    if (device_) return true;
    // A bus operation another program's hold of the bridge refused tries
    // nothing more, even once that program lets go: what the user is told
    // ("nothing was sent") stays true, and no step after the refused one
    // goes out without it.
    if (refusedHold_ == lock_.HoldNumber() || refusedInRun_) return false;
    if (UsbOpen()) return true;
    if (inUse_) {
        refusedHold_ = lock_.HoldNumber();
        refusedInRun_ = runDepth_ > 0;
        // A bridge another program holds is installed: it is told as in
        // use, and only that, once in each user action, as a printer port
        // another program holds is; the action tells nothing more of the
        // bridge.
        if (!inUseTold_) {
            inUseTold_ = true;
            noticeArmed_ = false;
            lock_.AfterRelease([this, notice = openError_] { host_.ShowMessage(notice); });
        }
        return false;
    }
    if (noticeArmed_) {
        noticeArmed_ = false;
        // The notice keeps its words and adds why, when the bridge's side
        // says (none named, not connected, not permitted).
        const std::string notice = openError_.empty() ? std::string(kNotInstalledNotice)
                                                      : std::string(kNotInstalledNotice) + "\n\n" +
                                                            platform::UsbBridgeProblem(openError_);
        lock_.AfterRelease([this, notice] { host_.ShowMessage(notice); });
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

UsbStatus UsbLink::SendBlock(std::vector<uint8_t>& block, long length) {
    return Out(block, length) == length ? UsbStatus::Done : UsbStatus::Failed;
}

UsbStatus UsbLink::EchoTestedRead(const BlockBuilder& build, int n, long replyLength, int echoIndex,
                                  size_t replyArea, uint8_t* destination) {
    ++sequence_;
    std::vector<uint8_t> block(kReadBlockSize);
    std::vector<uint8_t> reply(replyArea);
    for (int attempt = 0; attempt < kEchoTries; ++attempt) {
        if (!EnsureConnection()) return UsbStatus::NoBridge;
        std::fill(block.begin(), block.end(), 0);
        std::fill(reply.begin(), reply.end(), 0);
        const long outLength = build(block.data());
        const long carried = Out(block, outLength);
        const long wanted = replyLength < 0 ? carried : replyLength;
        const long got = In(reply, wanted);
        std::copy_n(reply.begin(), n, destination);
        // A transfer that moved less than asked fails the try whatever the
        // zeroed reply area holds: once the sequence byte wraps to 0 a zero
        // would pass for the echo.
        const bool transferred = carried == outLength && got == wanted && got > echoIndex;
        if (transferred && reply[echoIndex] == sequence_) return UsbStatus::Done;
    }
    // The echo never matched: the last try's data stands, and so does the
    // failure.
    return UsbStatus::Failed;
}

UsbStatus UsbLink::UsbRegRead(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxShortRead)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    // One try, with the sequence byte as it stands.
    std::vector<uint8_t> block(kReadBlockSize);
    std::vector<uint8_t> reply(kShortReplyArea);
    const long outLength = McuReadBlock(block.data(), slave, 0x41, start, n, autoIncrement, sequence_);
    const long carried = Out(block, outLength);
    const long got = In(reply, carried);
    std::copy_n(reply.begin(), n, destination);
    if (carried != outLength || got < n) return UsbStatus::Failed;
    // A block long enough to carry the sequence byte gets it back after the
    // data: a reply without it is garbage, whose bytes are no register's.
    if (outLength > kSequenceIndex && (got <= kSequenceIndex || reply[kSequenceIndex] != sequence_)) {
        return UsbStatus::Failed;
    }
    return UsbStatus::Done;
}

UsbStatus UsbLink::UsbRegReadLong(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxLongRead)) return UsbStatus::Refused;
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

UsbStatus UsbLink::UsbDevReadChunk(uint8_t device, uint8_t offset, int n, uint8_t flag, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxShortRead)) return UsbStatus::Refused;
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

UsbStatus UsbLink::UsbDevReadViaMcu(uint8_t slave, uint8_t offset, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxShortRead)) return UsbStatus::Refused;
    auto build = [&](uint8_t* block) { return McuReadBlock(block, slave, 0x44, offset, n, autoIncrement, sequence_); };
    return EchoTestedRead(build, n, -1, kSequenceIndex, kShortReplyArea, destination);
}

UsbStatus UsbLink::UsbI2cRead(uint8_t slave, uint8_t subAddress, int n, bool autoIncrement, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxShortRead)) return UsbStatus::Refused;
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

UsbStatus UsbLink::UsbDevRead(uint8_t device, uint8_t start, int n, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxDevRead)) return UsbStatus::Refused;
    // Chunk k holds the bytes of offsets start + 16k .. (mod 256), so
    // scratch[i] is the byte of offset start + i.
    std::vector<uint8_t> scratch(kMaxDevRead, 0);
    UsbStatus status = UsbStatus::Done;
    const int chunks = (n + kDevReadChunk - 1) / kDevReadChunk;
    for (int k = 0; k < chunks; ++k) {
        const auto offset = static_cast<uint8_t>(start + kDevReadChunk * k);
        const UsbStatus chunk = UsbDevReadChunk(device, offset, kDevReadChunk, kDevReadFlag,
                                                scratch.data() + kDevReadChunk * k);
        if (chunk == UsbStatus::NoBridge) return chunk;
        if (chunk != UsbStatus::Done) status = UsbStatus::Failed;
    }
    std::copy_n(scratch.begin(), n, destination);
    return status;
}

UsbStatus UsbLink::UsbI2cWrite(uint8_t slave, uint8_t subAddress, int n, uint8_t flag, const uint8_t* data) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxI2cWrite)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    std::vector<uint8_t> block = WriteBlock(n, 0x11, data);
    block[0] = slave;
    block[1] = subAddress;
    block[2] = static_cast<uint8_t>(n >> 8);
    block[3] = static_cast<uint8_t>(n);
    block[4] = flag;
    return SendBlock(block, static_cast<long>(block.size()));
}

UsbStatus UsbLink::UsbSetRate(int n, const uint8_t* data) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxRate)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    std::vector<uint8_t> block = WriteBlock(n, 0x15, data);
    block[0] = static_cast<uint8_t>(n);
    return SendBlock(block, static_cast<long>(block.size()));
}

UsbStatus UsbLink::UsbRawRead(uint8_t slave, uint8_t subAddress, int length, uint8_t* destination) {
    std::lock_guard lock(lock_);
    if (!InRange(length, kMaxRawRead)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    std::vector<uint8_t> block(kHeaderLength, 0);
    block[0] = slave;
    block[1] = subAddress;
    // Low byte first, unlike the other length fields.
    block[2] = static_cast<uint8_t>(length);
    block[3] = static_cast<uint8_t>(length >> 8);
    block[5] = 0x17;
    const UsbStatus sent = SendBlock(block, static_cast<long>(block.size()));
    clock_.Sleep(kRawReadWaitMs);
    std::vector<uint8_t> reply(kRawReplyArea, 0);
    const long got = In(reply, length + 1);
    std::copy_n(reply.begin(), length + 1, destination);
    return sent == UsbStatus::Done && got == length + 1 ? UsbStatus::Done : UsbStatus::Failed;
}

UsbStatus UsbLink::UsbRawWrite(int n, const uint8_t* bytes) {
    std::lock_guard lock(lock_);
    if (!InRange(n, kMaxRawWrite)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    std::vector<uint8_t> block = WriteBlock(n, 0x18, bytes);
    // The count byte holds the low eight bits; the OUT length carries all.
    block[0] = static_cast<uint8_t>(n);
    return SendBlock(block, static_cast<long>(block.size()));
}

UsbStatus UsbLink::UsbWriteFlashPage(uint8_t slave, uint8_t subAddress, uint16_t word, int dataLength,
                               const uint8_t* data) {
    std::lock_guard lock(lock_);
    if (!InRange(dataLength, kFlashPageData)) return UsbStatus::Refused;
    if (!EnsureConnection()) return UsbStatus::NoBridge;
    // The block always has room for a full page; the OUT carries dataLength.
    std::vector<uint8_t> block(kHeaderLength + kFlashPageData, 0);
    block[0] = slave;
    block[1] = subAddress;
    block[2] = static_cast<uint8_t>(word >> 8);
    block[3] = static_cast<uint8_t>(word);
    block[5] = 0x08;
    std::copy_n(data, dataLength, block.begin() + kHeaderLength);
    return SendBlock(block, kHeaderLength + dataLength);
}

}  // namespace vex
