#include "link/BoardLink.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "link/HexText.h"

namespace vex {

namespace {
constexpr uint8_t kUsbRegisterFlag = 0x80;
constexpr uint8_t kUsbBusWriteFlag = 0x81;

// The highest destination index + 1 that n registers from start touch when
// each register's byte goes to its own offset.
// The result of a write request as the callers count it: 1 sent, 0 not.
int32_t SentResult(UsbStatus status) { return status == UsbStatus::Done || status == UsbStatus::Failed ? 1 : 0; }

size_t SpanOfRegisters(uint8_t start, int n, bool autoIncrement) {
    if (n <= 0) return 0;
    if (!autoIncrement) return size_t{start} + 1;
    return n >= 256 - start ? 256 : size_t{start} + n;
}
}  // namespace

BoardLink::BoardLink(LinkHost& host, platform::Clock& clock, Pacer& pacer, platform::PortIo& port,
                     platform::UsbBridgeLibrary& usbLibrary, Rs232Link::DeviceForCom deviceForCom)
    : lpt(port, pacer, lock_),
      com(host, lock_, pacer, std::move(deviceForCom)),
      usb(host, lock_, usbLibrary, clock),
      clock_(clock),
      pacer_(pacer) {}

int BoardLink::CommType() const {
    std::lock_guard lock(lock_);
    return commType_;
}

void BoardLink::SetCommType(int commType) {
    std::lock_guard lock(lock_);
    commType_ = commType;
}

uint32_t BoardLink::SlaveAddress() const {
    std::lock_guard lock(lock_);
    return slaveAddress_;
}

void BoardLink::SetSlaveAddress(uint32_t address) {
    std::lock_guard lock(lock_);
    slaveAddress_ = address;
}

uint8_t BoardLink::ScalerType() const {
    std::lock_guard lock(lock_);
    return scalerType_;
}

void BoardLink::SetScalerType(uint8_t scalerType) {
    std::lock_guard lock(lock_);
    scalerType_ = scalerType;
}

int32_t BoardLink::DeviceAddress() const {
    std::lock_guard lock(lock_);
    return deviceAddress_;
}

void BoardLink::SetDeviceAddress(int32_t address) {
    std::lock_guard lock(lock_);
    deviceAddress_ = address;
}

int32_t BoardLink::DeviceEnd() const {
    std::lock_guard lock(lock_);
    return deviceEnd_;
}

void BoardLink::SetDeviceEnd(int32_t end) {
    std::lock_guard lock(lock_);
    deviceEnd_ = end;
}

void BoardLink::ExpireLinkCheck() const {
    if (checkWindowOpen_ && clock_.TickCount() - checkWindowStart_ >= kLinkCheckValidMs) {
        checkWindowOpen_ = false;
        linkChecked_ = false;
    }
}

bool BoardLink::LinkChecked() const {
    std::lock_guard lock(lock_);
    ExpireLinkCheck();
    return linkChecked_;
}

void BoardLink::ClearLinkCheck() {
    std::lock_guard lock(lock_);
    linkChecked_ = false;
}

bool BoardLink::WriteCommand(uint8_t sub, uint8_t data) {
    iicBuffer_[0] = Slave();
    iicBuffer_[1] = sub;
    iicBuffer_[2] = data;
    return lpt.LptWriteBytes(3, kIicStart | kIicStop, iicBuffer_) == 0;
}

bool BoardLink::ReadRegisterOverPort(uint8_t reg, uint8_t& value) {
    bool ok = WriteCommand(0x41, reg);
    pacer_.BusyWait(2);
    if (commType_ == kCommDdcci) {
        lpt.LptReadBytes(Slave(), 0x08, 1, iicBuffer_);  // discarded
        pacer_.BusyWait(2);
    }
    // A silent slave leaves the address byte of the command in the buffer.
    ok = lpt.LptReadBytes(Slave(), 0x08, 1, iicBuffer_) == 0 && ok;
    value = iicBuffer_[0];
    pacer_.BusyWait(2);
    return ok;
}

bool BoardLink::RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (n <= 0 || static_cast<size_t>(n) > destination.size()) return false;
    if (commType_ == kCommUsb) {
        const int requests = (n + 15) / 16;
        if (requests * 16 > kIicBufferSize) return false;
        bool ok = true;
        for (int k = 0; k < requests; ++k) {
            const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + 16 * k) : start;
            const UsbStatus status = usb.UsbRegRead(Slave(), reg, 16, autoIncrement, iicBuffer_ + 16 * k);
            // No bridge: the buffer holds an earlier transfer's bytes, not these.
            if (status == UsbStatus::NoBridge) return false;
            ok = ok && status == UsbStatus::Done;
        }
        std::memcpy(destination.data(), iicBuffer_, n);
        return ok;
    }
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        ok = ReadRegisterOverPort(reg, destination[i]) && ok;
    }
    return ok;
}

bool BoardLink::RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (n <= 0) return false;
    if (commType_ == kCommUsb) {
        if (start + n > kIicBufferSize) return false;
        const size_t needed = autoIncrement ? size_t{start} + n : size_t{start} + 1;
        if (needed > destination.size()) return false;
        const UsbStatus status = usb.UsbRegReadLong(Slave(), start, n, autoIncrement, iicBuffer_ + start);
        if (status == UsbStatus::NoBridge || status == UsbStatus::Refused) return false;
        if (autoIncrement) {
            std::memcpy(destination.data() + start, iicBuffer_ + start, n);
        } else {
            destination[start] = iicBuffer_[start + n - 1];
        }
        return status == UsbStatus::Done;
    }
    if (SpanOfRegisters(start, n, autoIncrement) > destination.size()) return false;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        ok = ReadRegisterOverPort(reg, destination[reg]) && ok;
    }
    return ok;
}

bool BoardLink::RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (commType_ != kCommUsb) return RegRead(start, n, autoIncrement, destination);
    if (n <= 0 || n > kIicBufferSize || static_cast<size_t>(n) > destination.size()) return false;
    const UsbStatus status = usb.UsbRegReadLong(Slave(), start, n, autoIncrement, iicBuffer_);
    if (status == UsbStatus::NoBridge || status == UsbStatus::Refused) return false;
    std::memcpy(destination.data(), iicBuffer_, n);
    return status == UsbStatus::Done;
}

int32_t BoardLink::RegWrite(uint8_t reg, uint8_t value) {
    std::lock_guard lock(lock_);
    if (commType_ == kCommUsb) {
        usb.UsbI2cWrite(Slave(), 0x01, 1, kUsbRegisterFlag, &reg);
        pacer_.BusyWait(10);
        return SentResult(usb.UsbI2cWrite(Slave(), 0x00, 1, kUsbRegisterFlag, &value));
    }
    WriteCommand(0x01, reg);
    pacer_.BusyWait(10);
    return WriteCommand(0x00, value) ? 0 : 1;
}

bool BoardLink::DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (lastIndex < 0 || lastIndex > 255) return false;
    const int count = lastIndex + 1;
    if (commType_ == kCommUsb) {
        if (static_cast<size_t>(count) > destination.size()) return false;
        uint8_t device = static_cast<uint8_t>(deviceAddress_);
        // No bridge: the destination keeps its bytes.
        if (usb.UsbI2cWrite(Slave(), 0x01, 1, kUsbRegisterFlag, &device) == UsbStatus::NoBridge) return false;
        std::array<uint8_t, 256> scratch{};
        bool ok = true;
        for (int k = 0; k * 16 < count; ++k) {
            const UsbStatus status = usb.UsbDevReadViaMcu(Slave(), static_cast<uint8_t>(start + 16 * k), 16,
                                                          autoIncrement, scratch.data() + 16 * k);
            if (status == UsbStatus::NoBridge) return false;
            ok = ok && status == UsbStatus::Done;
        }
        std::memcpy(destination.data(), scratch.data(), count);
        return ok;
    }
    // Each byte lands at its offset's position.
    if (SpanOfRegisters(start, count, autoIncrement) > destination.size()) return false;
    bool ok = WriteCommand(0x01, static_cast<uint8_t>(deviceAddress_));
    pacer_.BusyWait(50);
    uint8_t offset = start;
    for (int i = 0; i < count; ++i) {
        ok = WriteCommand(0x44, offset) && ok;
        pacer_.BusyWait(scalerType_ == 8 ? 50 : 3);
        ok = lpt.LptReadBytes(Slave(), 0x08, 1, iicBuffer_) == 0 && ok;
        destination[offset] = iicBuffer_[0];
        pacer_.BusyWait(3);
        if (autoIncrement) ++offset;
    }
    return ok;
}

int32_t BoardLink::DevWriteViaMcu(uint8_t offset, uint8_t value) {
    std::lock_guard lock(lock_);
    WriteCommand(0x02, static_cast<uint8_t>(deviceAddress_));
    pacer_.BusyWait(10);
    WriteCommand(0x06, value);
    pacer_.BusyWait(10);
    return WriteCommand(0x04, offset) ? 0 : 1;
}

bool BoardLink::DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination) {
    return DevReadDirectRange(device, 0, n, destination);
}

bool BoardLink::DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (first < 0 || end <= first || static_cast<size_t>(end) > destination.size()) return false;
    bool ok = true;
    for (int i = first; i < end; ++i) {
        ok = lpt.LptReadBytes(device, static_cast<uint8_t>(i), 1, iicBuffer_) == 0 && ok;
        destination[i] = iicBuffer_[0];
    }
    return ok;
}

int32_t BoardLink::DevWriteDirect(uint8_t subAddress, uint8_t value) {
    std::lock_guard lock(lock_);
    iicBuffer_[0] = static_cast<uint8_t>(deviceAddress_);
    iicBuffer_[1] = subAddress;
    iicBuffer_[2] = value;
    return lpt.LptWriteBytes(3, kIicStart | kIicStop, iicBuffer_);
}

void BoardLink::ParseDeviceAddress(const std::string& edAdressText) {
    SetDeviceAddress(ParseHex(edAdressText.c_str(), 2));
}

void BoardLink::ParseDeviceEnd(const std::string& edLengthText) { SetDeviceEnd(ParseHex(edLengthText.c_str(), 2)); }

void BoardLink::McuHaltRequest(uint8_t halt, int busyWaitAfter) {
    iicBuffer_[0] = halt;
    usb.UsbI2cWrite(Slave(), 0x80, 1, kUsbRegisterFlag, iicBuffer_);
    pacer_.BusyWait(busyWaitAfter);
}

void BoardLink::McuStopBus() {
    std::lock_guard lock(lock_);
    if (commType_ == kCommUsb) {
        McuHaltRequest(1, 2);
    } else {
        WriteCommand(0x80, 1);
    }
}

void BoardLink::McuRunBus() {
    std::lock_guard lock(lock_);
    if (commType_ == kCommUsb) {
        McuHaltRequest(0, 2);
    } else {
        WriteCommand(0x80, 0);
    }
}

void BoardLink::McuStop(int link) {
    std::lock_guard lock(lock_);
    if (link == kCommRs232) {
        com.ComMcuStop();
    } else if (link == kCommUsb) {
        McuHaltRequest(1, 5);
    } else {
        McuStopBus();
    }
}

void BoardLink::McuRun(int link) {
    std::lock_guard lock(lock_);
    if (link == kCommRs232) {
        com.ComMcuRun();
    } else if (link == kCommUsb) {
        McuHaltRequest(0, 0);
    } else {
        McuRunBus();
    }
    linkChecked_ = false;
}

void BoardLink::ReadScalerIdInto(int link, std::span<uint8_t, 16> scratch) {
    std::lock_guard lock(lock_);
    if (link == kCommUsb) {
        usb.UsbRegRead(Slave(), 0x00, 16, true, scratch.data());
        return;
    }
    const uint8_t command[] = {Slave(), 0x41, 0x00};
    BusWrite(3, kIicStart, command);
    BusRead(Slave(), 0x00, 1, scratch);
}

uint8_t BoardLink::ReadScalerId(int link) {
    std::array<uint8_t, 16> scratch{};
    ReadScalerIdInto(link, scratch);
    return scratch[0];
}

int BoardLink::McuStopAndCheck(int link) {
    std::lock_guard lock(lock_);
    McuStop(link);
    ExpireLinkCheck();
    if (!linkChecked_) {
        bool passed = false;
        for (int attempt = 0; attempt < 3 && !passed; ++attempt) {
            clock_.Sleep(100);
            McuStop(link);
            std::array<uint8_t, 256> r{};
            if (link == kCommUsb) {
                usb.UsbRegRead(Slave(), 0x00, 16, true, r.data());
            } else {
                RegReadAt(0, 5, true, r);
            }
            // A dead bus reads the same byte (or a counting pattern) everywhere.
            const int step = r[1] - r[0];
            if (r[2] - r[1] == step && r[3] - r[2] == step && r[4] - r[3] == step) continue;
            passed = ReadScalerId(link) == r[0];
        }
        if (!passed) return 0;
    }
    linkChecked_ = true;
    // Like a 60 s timer switched on: a pass while it runs does not restart it.
    if (!checkWindowOpen_) {
        checkWindowOpen_ = true;
        checkWindowStart_ = clock_.TickCount();
    }
    return 1;
}

int32_t BoardLink::BusWrite(int32_t n, uint8_t flags, std::span<const uint8_t> message) {
    std::lock_guard lock(lock_);
    if (n < 0 || static_cast<size_t>(n) > message.size()) return commType_ == kCommUsb ? 0 : 1;
    if (commType_ == kCommUsb) {
        if (n < 2) return 0;
        return SentResult(usb.UsbI2cWrite(message[0], message[1], n - 2, kUsbBusWriteFlag, message.data() + 2));
    }
    return lpt.LptWriteBytes(n, flags, message.data());
}

int32_t BoardLink::BusRead(uint8_t slave, uint8_t subAddress, int32_t n, std::span<uint8_t> buffer) {
    std::lock_guard lock(lock_);
    if (commType_ == kCommUsb) {
        if (buffer.size() < 16) return 0;
        return SentResult(usb.UsbI2cRead(slave, subAddress, 16, true, buffer.data()));
    }
    if (n < 0 || static_cast<size_t>(n) > buffer.size()) return 1;
    return lpt.LptReadBytes(slave, subAddress, n, buffer.data());
}

}  // namespace vex
