/*
 * Carries out the link operations over the USB bridge, each as one bridge request or a short run
 * of them, and reports success as a bool. Reads are staged in the shared state's IIC buffer or in
 * a local array, then copied to the caller's span. When the bridge reports NoBridge, the method
 * returns at once without copying. Debug-slave writes go through Command, and halts go through
 * HaltRequest. The pacer and the clock supply the waits between steps.
 */
#include "link/BridgeOps.h"

#include <algorithm>
#include <array>

#include "link/DebugSlave.h"

namespace vex {

namespace {

namespace ds = debug_slave;

// Reads are issued in fixed 16-byte requests, and a count is rounded up to whole chunks: 17 bytes
// take two requests and fill 32 buffer bytes.
constexpr int kReadChunk = 16;
// The whole-table stream's flag bytes: the value port's pointer, then data.
constexpr uint8_t kPointerFlag = 0x01;
constexpr uint8_t kDataFlag = 0x00;

}  // namespace

// Sends the single data byte to sub on the state's current slave with the command flag. The result
// is true only when the bridge reports Done.
bool BridgeOps::Command(uint8_t sub, uint8_t data) {
    return bridge_.UsbI2cWrite(state_.Slave(), sub, 1, kBridgeCommandFlag, &data) == UsbStatus::Done;
}

// Stages 1 (halt) or 0 (release) in the shared IIC buffer and writes it to the halt sub-address.
// It then waits waitAfter pacer units whatever the result: McuHalt(true) waits 5, McuHalt(false)
// waits none.
bool BridgeOps::HaltRequest(bool halt, int waitAfter) {
    state_.iicBuffer[0] = halt ? 1 : 0;
    const UsbStatus status =
        bridge_.UsbI2cWrite(state_.Slave(), ds::kHalt, 1, kBridgeCommandFlag, state_.iicBuffer.data());
    pacer_.BusyWait(waitAfter);
    return status == UsbStatus::Done;
}

bool BridgeOps::RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    auto& buffer = state_.iicBuffer;
    // Rounds n up to whole chunks, so n = 20 gives 2 requests.
    const int requests = (n + kReadChunk - 1) / kReadChunk;
    // The chunks land back to back in the shared buffer, so the rounded-up size must fit, not just
    // n. If it does not fit, nothing is sent.
    if (requests * kReadChunk > LinkState::kIicBufferSize) return false;
    bool ok = true;
    for (int k = 0; k < requests; ++k) {
        // With auto-increment, each chunk starts 16 registers further on (start 0x10, then 0x20),
        // wrapping in uint8_t. Without it, every chunk reads the same register.
        const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + kReadChunk * k) : start;
        const UsbStatus status =
            bridge_.UsbRegRead(state_.Slave(), reg, kReadChunk, autoIncrement, buffer.data() + kReadChunk * k);
        // No bridge: the buffer holds an earlier transfer's bytes, not these.
        if (status == UsbStatus::NoBridge) return false;
        // Other failures keep the loop going so later chunks are still read. The result is false
        // if any chunk failed.
        ok = ok && status == UsbStatus::Done;
    }
    // Only the first n bytes are copied, so destination must hold at least n.
    std::copy_n(buffer.begin(), n, destination.begin());
    return ok;
}

bool BridgeOps::RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    auto& buffer = state_.iicBuffer;
    // The reply is placed at offset start in the buffer, so start + n must fit in it.
    if (start + n > LinkState::kIicBufferSize) return false;
    // With auto-increment, the bytes are copied to the same offset start in destination, which
    // needs start + n bytes. Without it, only destination[start] is written.
    const size_t needed = autoIncrement ? size_t{start} + n : size_t{start} + 1;
    if (needed > destination.size()) return false;
    const UsbStatus status = bridge_.UsbRegReadLong(state_.Slave(), start, n, autoIncrement, buffer.data() + start);
    // NoBridge and Refused return before destination is touched. Any other status that is not Done
    // still copies and then returns false.
    if (status == UsbStatus::NoBridge || status == UsbStatus::Refused) return false;
    if (autoIncrement) {
        std::copy_n(buffer.begin() + start, n, destination.begin() + start);
    } else {
        // Reading one register n times leaves its latest value in the last byte, and only that
        // byte is kept.
        destination[start] = buffer[start + n - 1];
    }
    return status == UsbStatus::Done;
}

bool BridgeOps::RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    auto& buffer = state_.iicBuffer;
    // Unlike RegReadAt, the reply starts at buffer index 0 and is copied to destination from index
    // 0.
    if (n > LinkState::kIicBufferSize) return false;
    const UsbStatus status = bridge_.UsbRegReadLong(state_.Slave(), start, n, autoIncrement, buffer.data());
    if (status == UsbStatus::NoBridge || status == UsbStatus::Refused) return false;
    std::copy_n(buffer.begin(), n, destination.begin());
    return status == UsbStatus::Done;
}

bool BridgeOps::RegWrite(uint8_t reg, uint8_t value) {
    // The index write goes first, with a 10-unit wait before the value write. The value is written
    // even if the index write failed, and the result is true only when both succeed.
    const bool indexed = Command(ds::kRegisterIndex, reg);
    pacer_.BusyWait(10);
    return Command(ds::kRegisterValue, value) && indexed;
}

bool BridgeOps::RegReadAtFetchPort(uint8_t reg, uint8_t& value) {
    std::array<uint8_t, 256> bytes{};
    // RegRead copies just one byte here, read without auto-increment into a local array.
    const bool ok = RegRead(reg, 1, false, bytes);
    value = bytes[0];
    return ok;
}

bool BridgeOps::RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) {
    return RegRead(reg, n, false, destination);
}

bool BridgeOps::ReadFirstRegisters(std::span<uint8_t, 16> destination) {
    // Bypasses the shared buffer, so the reply goes straight to destination.
    return bridge_.UsbRegRead(state_.Slave(), 0x00, 16, true, destination.data()) == UsbStatus::Done;
}

bool BridgeOps::DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) {
    // lastIndex is inclusive, so lastIndex 15 reads 16 bytes.
    const int count = lastIndex + 1;
    if (static_cast<size_t>(count) > destination.size()) return false;
    uint8_t device = static_cast<uint8_t>(state_.deviceAddress);
    // No bridge: the destination keeps its bytes.
    if (bridge_.UsbI2cWrite(state_.Slave(), ds::kRegisterIndex, 1, kBridgeCommandFlag, &device) ==
        UsbStatus::NoBridge) {
        return false;
    }
    // Chunks go to a local array, so destination is written only after every request has been
    // made.
    std::array<uint8_t, 256> scratch{};
    bool ok = true;
    // Runs until the chunks cover count: count 20 runs k = 0 and k = 1.
    for (int k = 0; k * kReadChunk < count; ++k) {
        const UsbStatus status =
            bridge_.UsbDevReadViaMcu(state_.Slave(), static_cast<uint8_t>(start + kReadChunk * k), kReadChunk,
                                     autoIncrement, scratch.data() + kReadChunk * k);
        if (status == UsbStatus::NoBridge) return false;
        ok = ok && status == UsbStatus::Done;
    }
    std::copy_n(scratch.begin(), count, destination.begin());
    return ok;
}

bool BridgeOps::DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice) {
    bool ok = true;
    // Device select is sent only when asked. The value always goes before the offset, each write
    // is tried even after a failure, and all results are ANDed.
    if (selectDevice) ok = Command(ds::kDeviceSelect, static_cast<uint8_t>(state_.deviceAddress));
    ok = Command(ds::kBridgeDeviceValue, value) && ok;
    return Command(ds::kDeviceOffset, offset) && ok;
}

bool BridgeOps::BusWrite(std::span<const uint8_t> message, uint8_t /*flags*/, uint8_t bridgeFlag) {
    // message is laid out as slave, sub-address, then payload. Fewer than two bytes sends nothing.
    if (message.size() < 2) return false;
    return bridge_.UsbI2cWrite(message[0], message[1], static_cast<int>(message.size() - 2), bridgeFlag,
                               message.data() + 2) == UsbStatus::Done;
}

bool BridgeOps::BusRead(uint8_t slave, uint8_t subAddress, int /*n*/, std::span<uint8_t> buffer) {
    // Always reads 16 bytes with auto-increment, so buffer must hold 16.
    if (buffer.size() < kReadChunk) return false;
    return bridge_.UsbI2cRead(slave, subAddress, kReadChunk, true, buffer.data()) == UsbStatus::Done;
}

bool BridgeOps::DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) {
    return bridge_.UsbDevRead(device, offset, n, destination.data()) == UsbStatus::Done;
}

bool BridgeOps::WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength,
                              std::span<uint8_t> reply) {
    // The write result is kept, and the read is still tried after the wait even if the write
    // failed. Both must succeed.
    const bool written = bridge_.UsbRawWrite(static_cast<int>(message.size()), message.data()) == UsbStatus::Done;
    // After waitMs, the read uses the first two message bytes as slave and sub-address.
    clock_.Sleep(waitMs);
    // The reply carries one byte more than the bytes read.
    return bridge_.UsbRawRead(message[0], message[1], readLength, reply.data()) == UsbStatus::Done && written;
}

bool BridgeOps::PageWrite(uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                          std::span<const uint8_t> record) {
    return bridge_.UsbWriteFlashPage(bridgeSlave, bridgeSubAddress, address, static_cast<int>(record.size()),
                                     record.data()) == UsbStatus::Done;
}

bool BridgeOps::StreamToRegister(uint8_t reg, std::span<const uint8_t> bytes, int blockSize, uint32_t pointerWaitMs,
                                 const std::function<void(int)>& blockSent) {
    const uint8_t slave = state_.Slave();
    // The register goes out once as the pointer with the pointer flag. The pointerWaitMs wait
    // happens only if that write succeeded.
    bool sent = bridge_.UsbI2cWrite(slave, ds::kRegisterIndex, 1, kPointerFlag, &reg) == UsbStatus::Done;
    if (sent) clock_.Sleep(pointerWaitMs);
    const int total = static_cast<int>(bytes.size());
    // Blocks of blockSize bytes follow, and the last may be shorter: 100 bytes in blocks of 32 go
    // as 32, 32, 32 and 4. The first failure ends the loop.
    for (int first = 0, block = 0; sent && first < total; first += blockSize, ++block) {
        const int length = std::min(blockSize, total - first);
        sent = bridge_.UsbI2cWrite(slave, ds::kRegisterValue, length, kDataFlag, bytes.data() + first) ==
               UsbStatus::Done;
        // blockSent gets the 1-based count of blocks sent so far, and only after a block succeeds.
        if (sent && blockSent) blockSent(block + 1);
    }
    return sent;
}

}  // namespace vex
