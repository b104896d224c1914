#pragma once
// Register access through the board MCU's debug slave, and the link state
// that goes with it. Every operation picks its transport anew from CommType:
// USB request blocks on the bridge, the printer-port I2C master otherwise
// (RS-232 included; there only McuStop and McuRun send frames). The bus is
// one resource: every entry point holds the bus mutex for its whole run.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "link/Iic.h"
#include "link/LinkHost.h"
#include "link/Rs232.h"
#include "link/Usb.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/UsbBridge.h"

namespace vex {

enum CommTypes : int { kCommIic = 0, kCommRs232 = 1, kCommDdcci = 2, kCommUsb = 3 };

class BoardLink {
    // First member: the transports below hold references to it.
    std::recursive_mutex mutex_;

public:
    static constexpr int kIicBufferSize = 300;

    BoardLink(LinkHost& host, platform::Clock& clock, platform::PortIo& port,
              platform::UsbBridgeLibrary& usbLibrary, Rs232Link::DeviceForCom deviceForCom);

    std::recursive_mutex& BusMutex() { return mutex_; }

    // Link state shared by the windows.
    int CommType = kCommIic;
    uint32_t SlaveAddress = 0x6A;
    uint8_t IicBuffer[kIicBufferSize] = {};
    int32_t DeviceAddress = 0;
    int32_t DeviceEnd = 0;
    uint8_t ScalerType = 255;
    uint8_t LinkChecked = 0;

    LptI2cMaster lpt;
    Rs232Link com;
    UsbLink usb;

    // Register reads: n registers from start (the same register n times
    // without auto-increment). A call whose bytes would not fit the
    // destination, or over USB the transfer buffer, is refused whole.
    void RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    void RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    void RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    int32_t RegWrite(uint8_t reg, uint8_t value);

    // Devices behind the MCU (DeviceAddress) and on the PC's own bus.
    void DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination);
    int32_t DevWriteViaMcu(uint8_t offset, uint8_t value);
    void DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination);
    void DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination);
    int32_t DevWriteDirect(uint8_t subAddress, uint8_t value);
    void ParseDeviceAddress(const std::string& edAdressText);
    void ParseDeviceEnd(const std::string& edLengthText);

    // MCU halt and run, on the current link or the one given.
    void McuStopBus();
    void McuRunBus();
    void McuStop(int link);
    void McuRun(int link);

    uint8_t ReadScalerId(int link);
    // Halts the MCU and checks that the link answers; a passed check is
    // trusted until McuRun or the 60 s timer clears LinkChecked. 1 passed.
    int McuStopAndCheck(int link);

    // Raw transfers for windows that speak other I2C protocols. The message
    // is [slave, sub-address, data...]; over USB BusRead always moves 16
    // bytes, so its buffer must hold 16.
    int32_t BusWrite(int32_t n, uint8_t flags, std::span<const uint8_t> message);
    int32_t BusRead(uint8_t slave, uint8_t subAddress, int32_t n, std::span<uint8_t> buffer);

private:
    uint8_t Slave() const { return static_cast<uint8_t>(SlaveAddress & 0xFF); }
    // [SlaveAddress, sub, data] through IicBuffer with START and STOP.
    int32_t WriteCommand(uint8_t sub, uint8_t data);
    uint8_t ReadRegisterOverPort(uint8_t reg);
    void McuHaltRequest(uint8_t halt, int busyWaitAfter);

    LinkHost& host_;
    platform::Clock& clock_;
};

}  // namespace vex
