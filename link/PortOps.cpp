/*
 * Carries out the link's register, device and raw bus operations over the printer-port I2C master.
 * A register read is a fetch command followed by a read at a sub-address; a register write is an
 * index command followed by a value command, with Pacer busy-waits between steps. Each method runs
 * every step even after one fails and returns true only when every transfer reported success.
 * Several methods share state_.iicBuffer as scratch space, so after a call it holds only that
 * call's last transfer.
 */
#include "link/PortOps.h"

#include "link/DebugSlave.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

namespace ds = debug_slave;

// The highest destination index + 1 that n registers from start touch when
// each register's byte goes to its own offset.
size_t SpanOfRegisters(uint8_t start, int n, bool autoIncrement) {
    // A zero or negative count touches no destination byte.
    if (n <= 0) return 0;
    // Without auto-increment every read lands on start, so only start + 1 bytes are needed.
    if (!autoIncrement) return size_t{start} + 1;
    // The register index wraps past 0xFF, so a run that reaches the end needs the whole 256 bytes:
    // start 0xF0 with n 32 gives 256 - 240 = 16, n >= 16, so 256; start 0x10 with n 4 gives 0x14 =
    // 20.
    return n >= 256 - start ? 256 : size_t{start} + n;
}

}  // namespace

bool PortOps::WriteCommand(uint8_t sub, uint8_t data) {
    auto& buffer = state_.iicBuffer;
    // The slave address comes from the link state on every command, so a change of slave applies
    // to the next command.
    buffer[0] = state_.Slave();
    buffer[1] = sub;
    buffer[2] = data;
    return master_.LptWriteBytes(3, kIicStart | kIicStop, buffer.data());
}

// Sends the fetch command, waits 2 units, reads the fetched byte and waits 2 more; ok is false if
// either the command or the last read was not acknowledged.
bool PortOps::ReadRegister(uint8_t reg, uint8_t& value) {
    auto& buffer = state_.iicBuffer;
    bool ok = WriteCommand(ds::kFetchRegister, reg);
    pacer_.BusyWait(2);
    if (state_.commType == kCommDdcci) {
        master_.LptReadBytes(state_.Slave(), ds::kFetchedByte, 1, buffer.data());  // discarded
        pacer_.BusyWait(2);
    }
    // A silent slave leaves the address byte of the command in the buffer.
    ok = master_.LptReadBytes(state_.Slave(), ds::kFetchedByte, 1, buffer.data()) && ok;
    value = buffer[0];
    pacer_.BusyWait(2);
    return ok;
}

// Bytes go to destination[0..n-1] in order, so the caller must supply at least n bytes; with
// auto-increment the register wraps, e.g. start 0xFE, i 3 reads register 0x01.
bool PortOps::RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        ok = ReadRegister(reg, destination[i]) && ok;
    }
    return ok;
}

// Each byte lands at its register's index, e.g. start 0x10 with n 4 fills 0x10-0x13 and needs 20
// bytes; without auto-increment all n reads hit destination[start] and the last one remains.
bool PortOps::RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    if (SpanOfRegisters(start, n, autoIncrement) > destination.size()) return false;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        ok = ReadRegister(reg, destination[reg]) && ok;
    }
    return ok;
}

bool PortOps::RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    return RegRead(start, n, autoIncrement, destination);
}

// The value command is still sent when the index command failed; the result is true only when both
// were acknowledged.
bool PortOps::RegWrite(uint8_t reg, uint8_t value) {
    // A value whose register command was not taken lands in another register.
    const bool indexed = WriteCommand(ds::kRegisterIndex, reg);
    pacer_.BusyWait(10);
    return WriteCommand(ds::kRegisterValue, value) && indexed;
}

// Uses its own command array instead of the shared buffer, skips the extra DDC/CI read and reads
// at the zero fetch port.
bool PortOps::RegReadAtFetchPort(uint8_t reg, uint8_t& value) {
    const uint8_t slave = state_.Slave();
    const uint8_t command[3] = {slave, ds::kFetchRegister, reg};
    const bool fetched = master_.LptWriteBytes(3, kIicStart | kIicStop, command);
    pacer_.BusyWait(2);
    value = 0;  // a read that is not acknowledged gives 0
    return master_.LptReadBytes(slave, ds::kFetchedByteAtZero, 1, &value) && fetched;
}

// Reads the same register n times into destination[0..n-1]; the caller must give at least n bytes.
bool PortOps::RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) {
    // Each fetch's write is left without a STOP and read at the quick port.
    const uint8_t slave = state_.Slave();
    const uint8_t fetch[3] = {slave, ds::kFetchRegister, reg};
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        // A fetch the slave did not take leaves the byte at the quick port stale.
        ok = master_.LptWriteBytes(3, kIicStart, fetch) && ok;
        ok = master_.LptReadBytes(slave, ds::kQuickFetchedByte, 1, &destination[static_cast<size_t>(i)]) && ok;
    }
    return ok;
}

bool PortOps::McuHaltCommand(bool halt) { return WriteCommand(ds::kHalt, halt ? 1 : 0); }

// lastIndex is inclusive, so lastIndex 15 reads 16 bytes; the device is selected once, then each
// byte is fetched, read and placed at its offset, which as a uint8_t wraps after 0xFF.
bool PortOps::DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) {
    const int count = lastIndex + 1;
    // Each byte lands at its offset's position.
    if (SpanOfRegisters(start, count, autoIncrement) > destination.size()) return false;
    auto& buffer = state_.iicBuffer;
    bool ok = WriteCommand(ds::kRegisterIndex, static_cast<uint8_t>(state_.deviceAddress));
    pacer_.BusyWait(50);
    uint8_t offset = start;
    for (int i = 0; i < count; ++i) {
        ok = WriteCommand(ds::kFetchDevice, offset) && ok;
        // The wait per byte comes from the model row, with the fallback row's wait for an unknown
        // scaler type.
        pacer_.BusyWait(ScalerModelRowOrFallback(state_.scalerType).deviceFetchWait);
        ok = master_.LptReadBytes(state_.Slave(), ds::kFetchedByte, 1, buffer.data()) && ok;
        destination[offset] = buffer[0];
        pacer_.BusyWait(3);
        if (autoIncrement) ++offset;
    }
    return ok;
}

// Sends three commands in the order select, value, offset, 10 units apart; the result is true only
// when all three were acknowledged.
bool PortOps::DevWriteViaMcu(uint8_t offset, uint8_t value, bool /*selectDevice*/) {
    bool ok = WriteCommand(ds::kDeviceSelect, static_cast<uint8_t>(state_.deviceAddress));
    pacer_.BusyWait(10);
    ok = WriteCommand(ds::kDeviceValue, value) && ok;
    pacer_.BusyWait(10);
    return WriteCommand(ds::kDeviceOffset, offset) && ok;
}

// flags go to the master unchanged; bridgeFlag has no effect on this port.
bool PortOps::BusWrite(std::span<const uint8_t> message, uint8_t flags, uint8_t /*bridgeFlag*/) {
    return master_.LptWriteBytes(static_cast<int32_t>(message.size()), flags, message.data());
}

bool PortOps::BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) {
    // A negative n, or one longer than the buffer, is refused before any bus traffic.
    if (n < 0 || static_cast<size_t>(n) > buffer.size()) return false;
    return master_.LptReadBytes(slave, subAddress, n, buffer.data());
}

bool PortOps::DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) {
    return BusRead(device, offset, n, destination);
}

// message[0] and message[1] also serve as the read's slave and sub-address, so message must hold
// at least two bytes; the pause uses the platform clock in milliseconds, not the Pacer.
bool PortOps::WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength,
                            std::span<uint8_t> reply) {
    // START only: the read's START follows as a repeated START.
    const bool written = master_.LptWriteBytes(static_cast<int32_t>(message.size()), kIicStart, message.data());
    clock_.Sleep(waitMs);
    return master_.LptReadBytes(message[0], message[1], readLength, reply.data()) && written;
}

// The record goes out as one START/STOP write; the bridge slave, sub-address and address have no
// effect on this port.
bool PortOps::PageWrite(uint8_t /*bridgeSlave*/, uint8_t /*bridgeSubAddress*/, uint16_t /*address*/,
                        std::span<const uint8_t> record) {
    return master_.LptWriteBytes(static_cast<int32_t>(record.size()), kIicStart | kIicStop, record.data());
}

// Reads the half-open range [first, end) one byte per transfer, each at destination[i]; first 0x10
// with end 0x20 reads 16 bytes, and a sub-address past 0xFF wraps in the uint8_t cast.
bool PortOps::DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination) {
    if (first < 0 || end <= first || static_cast<size_t>(end) > destination.size()) return false;
    auto& buffer = state_.iicBuffer;
    bool ok = true;
    for (int i = first; i < end; ++i) {
        ok = master_.LptReadBytes(device, static_cast<uint8_t>(i), 1, buffer.data()) && ok;
        destination[i] = buffer[0];
    }
    return ok;
}

// The target is state_.deviceAddress rather than a parameter, and the frame is built in the shared
// buffer.
bool PortOps::DevWriteDirect(uint8_t subAddress, uint8_t value) {
    auto& buffer = state_.iicBuffer;
    buffer[0] = static_cast<uint8_t>(state_.deviceAddress);
    buffer[1] = subAddress;
    buffer[2] = value;
    return master_.LptWriteBytes(3, kIicStart | kIicStop, buffer.data());
}

// Same START/STOP frame as the other writes, sent through the master's acknowledged-write call.
bool PortOps::WriteAllAcked(std::span<const uint8_t> message) {
    return master_.LptWriteBytesAcked(static_cast<int32_t>(message.size()), kIicStart | kIicStop, message.data());
}

bool PortOps::LineFree() { return master_.LptTestSda(); }

}  // namespace vex
