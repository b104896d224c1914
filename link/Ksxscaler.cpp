/*
 * Carries register reads and writes, and device access via the MCU, to the board MCU's debug
 * slave, choosing per call between UsbLink requests and three-byte [slave, sub-address, data]
 * commands on the printer-port master; direct device access goes straight to the bus. IicBuffer is
 * scratch shared by both transports, so a byte read into it must be copied before the next
 * command. The recursive mutex lets entry points call one another under lock, as McuStopAndCheck
 * does.
 */
#include "link/Ksxscaler.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/Delay.h"
#include "link/HexText.h"

namespace vex {

namespace {
// Flag for debug-slave commands sent over USB; kUsbBusWriteFlag goes only with BusWrite's raw
// transfers.
constexpr uint8_t kUsbRegisterFlag = 0x80;
constexpr uint8_t kUsbBusWriteFlag = 0x81;

// The highest destination index + 1 that n registers from start touch when
// each register's byte goes to its own offset.
size_t SpanOfRegisters(uint8_t start, int n, bool autoIncrement) {
    // Start 16, n 4 with auto-increment gives 20; start 250, n 10 wraps and needs all 256; without
    // auto-increment only start's slot is written.
    if (n <= 0) return 0;
    if (!autoIncrement) return size_t{start} + 1;
    return n >= 256 - start ? 256 : size_t{start} + n;
}
}  // namespace

BoardLink::BoardLink(LinkHost& host, platform::Clock& clock, platform::PortIo& port,
                     platform::UsbBridgeLibrary& usbLibrary, Rs232Link::DeviceForCom deviceForCom)
    : lpt(port, &mutex_),
      com(host, mutex_, std::move(deviceForCom)),
      usb(host, mutex_, usbLibrary),
      host_(host),
      clock_(clock) {}

int32_t BoardLink::WriteCommand(uint8_t sub, uint8_t data) {
    IicBuffer[0] = Slave();
    IicBuffer[1] = sub;
    IicBuffer[2] = data;
    return lpt.LptWriteBytes(3, kIicStart | kIicStop, IicBuffer);
}

// Fetch, then read at kFetchedByte; over DDC/CI one read is made and thrown away before the one
// whose byte is kept.
uint8_t BoardLink::ReadRegisterOverPort(uint8_t reg) {
    WriteCommand(0x41, reg);
    BusyWait(2);
    if (CommType == kCommDdcci) {
        lpt.LptReadBytes(Slave(), 0x08, 1, IicBuffer);  // discarded
        BusyWait(2);
    }
    // Results are not looked at: a silent slave leaves the address byte of
    // the command in IicBuffer[0].
    lpt.LptReadBytes(Slave(), 0x08, 1, IicBuffer);
    uint8_t value = IicBuffer[0];
    BusyWait(2);
    return value;
}

void BoardLink::RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(mutex_);
    if (n <= 0 || static_cast<size_t>(n) > destination.size()) return;
    if (CommType == kCommUsb) {
        // n 20 takes two 16-byte requests, 32 bytes; n 289 would need 19, 304 bytes, past
        // IicBuffer, so it is refused.
        int requests = (n + 15) / 16;
        if (requests * 16 > kIicBufferSize) return;
        for (int k = 0; k < requests; ++k) {
            uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + 16 * k) : start;
            // No bridge: IicBuffer holds an earlier transfer's bytes, not these.
            if (!usb.UsbRegRead(Slave(), reg, 16, autoIncrement, IicBuffer + 16 * k)) return;
        }
        // Only n of the fetched bytes are copied.
        std::memcpy(destination.data(), IicBuffer, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        destination[i] = ReadRegisterOverPort(reg);
    }
}

// Each byte lands at its register's own index in destination.
void BoardLink::RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(mutex_);
    if (n <= 0) return;
    if (CommType == kCommUsb) {
        // IicBuffer is used at the same offsets, so start 250 with n 60 (310) is refused.
        if (start + n > kIicBufferSize) return;
        size_t needed = autoIncrement ? size_t{start} + n : size_t{start} + 1;
        if (needed > destination.size()) return;
        if (!usb.UsbRegReadLong(Slave(), start, n, autoIncrement, IicBuffer + start)) return;
        if (autoIncrement) {
            std::memcpy(destination.data() + start, IicBuffer + start, n);
        } else {
            // Without auto-increment the one register is read n times and only the last reading is
            // kept.
            destination[start] = IicBuffer[start + n - 1];
        }
        return;
    }
    if (SpanOfRegisters(start, n, autoIncrement) > destination.size()) return;
    for (int i = 0; i < n; ++i) {
        uint8_t reg = autoIncrement ? static_cast<uint8_t>(start + i) : start;
        destination[reg] = ReadRegisterOverPort(reg);
    }
}

// Over USB one request of up to 300 bytes; on other links the call falls to RegRead, re-entering
// the recursive mutex.
void BoardLink::RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(mutex_);
    if (CommType != kCommUsb) {
        RegRead(start, n, autoIncrement, destination);
        return;
    }
    if (n <= 0 || n > kIicBufferSize || static_cast<size_t>(n) > destination.size()) return;
    if (!usb.UsbRegReadLong(Slave(), start, n, autoIncrement, IicBuffer)) return;
    std::memcpy(destination.data(), IicBuffer, n);
}

// Index through kRegisterIndex, then value through kRegisterValue, 10 units apart; only the value
// write's result is returned.
int32_t BoardLink::RegWrite(uint8_t reg, uint8_t value) {
    std::lock_guard lock(mutex_);
    if (CommType == kCommUsb) {
        usb.UsbI2cWrite(Slave(), 0x01, 1, kUsbRegisterFlag, &reg);
        BusyWait(10);
        return usb.UsbI2cWrite(Slave(), 0x00, 1, kUsbRegisterFlag, &value);
    }
    WriteCommand(0x01, reg);
    BusyWait(10);
    return WriteCommand(0x00, value);
}

void BoardLink::DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(mutex_);
    // lastIndex is inclusive: 15 reads 16 offsets, 255 all of them.
    if (lastIndex < 0 || lastIndex > 255) return;
    const int count = lastIndex + 1;
    if (CommType == kCommUsb) {
        if (static_cast<size_t>(count) > destination.size()) return;
        uint8_t device = static_cast<uint8_t>(DeviceAddress);
        // No bridge: the destination keeps its bytes.
        if (!usb.UsbI2cWrite(Slave(), 0x01, 1, kUsbRegisterFlag, &device)) return;
        std::array<uint8_t, 256> scratch{};
        // Blocks of 16 into scratch: count 20 makes two requests, 32 bytes; count 256 fills
        // scratch exactly with 16.
        for (int k = 0; k * 16 < count; ++k) {
            if (!usb.UsbDevReadViaMcu(Slave(), static_cast<uint8_t>(start + 16 * k), 16, autoIncrement,
                                      scratch.data() + 16 * k))
                return;
        }
        std::memcpy(destination.data(), scratch.data(), count);
        return;
    }
    // Each byte lands at its offset's position.
    if (SpanOfRegisters(start, count, autoIncrement) > destination.size()) return;
    // kRegisterIndex names the device, then each offset is fetched with kFetchDevice; ScalerType 8
    // waits 50 units per fetch, others 3.
    WriteCommand(0x01, static_cast<uint8_t>(DeviceAddress));
    BusyWait(50);
    uint8_t offset = start;
    for (int i = 0; i < count; ++i) {
        WriteCommand(0x44, offset);
        BusyWait(ScalerType == 8 ? 50 : 3);
        lpt.LptReadBytes(Slave(), 0x08, 1, IicBuffer);
        destination[offset] = IicBuffer[0];
        BusyWait(3);
        if (autoIncrement) ++offset;
    }
}

// The order matters: kDeviceSelect and kDeviceValue only stage, kDeviceOffset performs the write.
// It goes over the printer-port master whatever CommType is.
int32_t BoardLink::DevWriteViaMcu(uint8_t offset, uint8_t value) {
    std::lock_guard lock(mutex_);
    WriteCommand(0x02, static_cast<uint8_t>(DeviceAddress));
    BusyWait(10);
    WriteCommand(0x06, value);
    BusyWait(10);
    return WriteCommand(0x04, offset);
}

void BoardLink::DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination) {
    DevReadDirectRange(device, 0, n, destination);
}

// One single-byte read per offset of the half-open range [first, end): first 4, end 8 reads
// offsets 4-7 into destination[4..7].
void BoardLink::DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination) {
    std::lock_guard lock(mutex_);
    if (first < 0 || end <= first || static_cast<size_t>(end) > destination.size()) return;
    for (int i = first; i < end; ++i) {
        lpt.LptReadBytes(device, static_cast<uint8_t>(i), 1, IicBuffer);
        destination[i] = IicBuffer[0];
    }
}

int32_t BoardLink::DevWriteDirect(uint8_t subAddress, uint8_t value) {
    std::lock_guard lock(mutex_);
    IicBuffer[0] = static_cast<uint8_t>(DeviceAddress);
    IicBuffer[1] = subAddress;
    IicBuffer[2] = value;
    return lpt.LptWriteBytes(3, kIicStart | kIicStop, IicBuffer);
}

void BoardLink::ParseDeviceAddress(const std::string& edAdressText) {
    // Only the first two characters count: "5A3" gives 0x5A.
    DeviceAddress = ParseHex(edAdressText.c_str(), 2);
}

void BoardLink::ParseDeviceEnd(const std::string& edLengthText) {
    DeviceEnd = ParseHex(edLengthText.c_str(), 2);
}

// Takes no lock and sends over USB only; its callers hold the mutex and pick the link.
void BoardLink::McuHaltRequest(uint8_t halt, int busyWaitAfter) {
    IicBuffer[0] = halt;
    usb.UsbI2cWrite(Slave(), 0x80, 1, kUsbRegisterFlag, IicBuffer);
    BusyWait(busyWaitAfter);
}

void BoardLink::McuStopBus() {
    std::lock_guard lock(mutex_);
    if (CommType == kCommUsb) {
        McuHaltRequest(1, 2);
    } else {
        WriteCommand(0x80, 1);
    }
}

void BoardLink::McuRunBus() {
    std::lock_guard lock(mutex_);
    if (CommType == kCommUsb) {
        McuHaltRequest(0, 2);
    } else {
        WriteCommand(0x80, 0);
    }
}

// Links other than RS-232 and USB go to McuStopBus, which then chooses by CommType, not by link.
void BoardLink::McuStop(int link) {
    std::lock_guard lock(mutex_);
    if (link == kCommRs232) {
        com.ComMcuStop();
    } else if (link == kCommUsb) {
        McuHaltRequest(1, 5);
    } else {
        McuStopBus();
    }
}

void BoardLink::McuRun(int link) {
    std::lock_guard lock(mutex_);
    if (link == kCommRs232) {
        com.ComMcuRun();
    } else if (link == kCommUsb) {
        McuHaltRequest(0, 0);
    } else {
        McuRunBus();
    }
    LinkChecked = 0;
}

uint8_t BoardLink::ReadScalerId(int link) {
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 16> scratch{};
    if (link == kCommUsb) {
        usb.UsbRegRead(Slave(), 0x00, 16, true, scratch.data());
        return scratch[0];
    }
    // Fetches register 0 with START but no STOP, then reads the byte at kFetchedByteAtZero; both
    // transfers follow CommType, not link.
    const uint8_t command[] = {Slave(), 0x41, 0x00};
    BusWrite(3, kIicStart, command);
    BusRead(Slave(), 0x00, 1, scratch);
    return scratch[0];
}

int BoardLink::McuStopAndCheck(int link) {
    std::lock_guard lock(mutex_);
    McuStop(link);
    if (LinkChecked != 1) {
        bool passed = false;
        for (int attempt = 0; attempt < 3 && !passed; ++attempt) {
            // Up to three tries, 100 ms apart, each halting again before reading from register 0.
            clock_.Sleep(100);
            McuStop(link);
            std::array<uint8_t, 256> r{};
            if (link == kCommUsb) {
                usb.UsbRegRead(Slave(), 0x00, 16, true, r.data());
            } else {
                RegReadAt(0, 5, true, r);
            }
            // A dead bus reads the same byte (or a counting pattern) everywhere.
            int step = r[1] - r[0];
            if (r[2] - r[1] == step && r[3] - r[2] == step && r[4] - r[3] == step) continue;
            passed = ReadScalerId(link) == r[0];
        }
        // Three failed tries return 0 and leave LinkChecked unset.
        if (!passed) return 0;
    }
    LinkChecked = 1;
    host_.StartDebugStopTimer();
    return 1;
}

int32_t BoardLink::BusWrite(int32_t n, uint8_t flags, std::span<const uint8_t> message) {
    std::lock_guard lock(mutex_);
    // A bad n returns 0 over USB and 1 on the port.
    if (n < 0 || static_cast<size_t>(n) > message.size()) return CommType == kCommUsb ? 0 : 1;
    if (CommType == kCommUsb) {
        if (n < 2) return 0;
        // Over USB the flags are not used; the message is split into slave, sub-address and the
        // n-2 data bytes.
        return usb.UsbI2cWrite(message[0], message[1], n - 2, kUsbBusWriteFlag, message.data() + 2);
    }
    return lpt.LptWriteBytes(n, flags, message.data());
}

int32_t BoardLink::BusRead(uint8_t slave, uint8_t subAddress, int32_t n, std::span<uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    if (CommType == kCommUsb) {
        // n is ignored over USB: 16 registers are read with auto-increment.
        if (buffer.size() < 16) return 0;
        return usb.UsbI2cRead(slave, subAddress, 16, true, buffer.data());
    }
    if (n < 0 || static_cast<size_t>(n) > buffer.size()) return 1;
    return lpt.LptReadBytes(slave, subAddress, n, buffer.data());
}

}  // namespace vex
