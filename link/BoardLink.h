#pragma once
// Register access through the board MCU's debug slave, and the link state
// that goes with it. Every operation picks its transport anew from CommType:
// USB request blocks on the bridge, the printer-port I2C master otherwise
// (RS-232 included; there only McuStop and McuRun send frames). The bus is
// one resource: every entry point holds the bus lock for its whole run, and
// the link's state changes only under it.
//
// The reads return whether every transfer went through; a read that failed
// still leaves in the destination what the bus gave (a silent parallel-port
// slave reads as its own address byte, a bridge whose echo never matched
// leaves its last reply), so callers see the same stale bytes as always but
// can tell the user.

#include <cstdint>
#include <span>
#include <string>

#include "link/BusLock.h"
#include "link/LinkHost.h"
#include "link/LptI2cMaster.h"
#include "link/Pacer.h"
#include "link/Rs232Link.h"
#include "link/UsbLink.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/UsbBridge.h"

namespace vex {

enum CommTypes : int { kCommIic = 0, kCommRs232 = 1, kCommDdcci = 2, kCommUsb = 3 };

class BoardLink {
    // First member: the transports below hold references to it.
    mutable BusLock lock_;

public:
    static constexpr int kIicBufferSize = 300;
    // A passed link check is trusted this long (unless McuRun ends it).
    static constexpr uint32_t kLinkCheckValidMs = 60000;

    BoardLink(LinkHost& host, platform::Clock& clock, Pacer& pacer, platform::PortIo& port,
              platform::UsbBridgeLibrary& usbLibrary, Rs232Link::DeviceForCom deviceForCom);

    BusLock& BusMutex() { return lock_; }
    Pacer& pacer() { return pacer_; }

    // Link state shared by the windows; each setter takes the bus lock.
    int CommType() const;
    void SetCommType(int commType);
    uint32_t SlaveAddress() const;
    void SetSlaveAddress(uint32_t address);
    uint8_t ScalerType() const;
    void SetScalerType(uint8_t scalerType);
    int32_t DeviceAddress() const;
    void SetDeviceAddress(int32_t address);
    int32_t DeviceEnd() const;
    void SetDeviceEnd(int32_t end);
    // The passed link check still holds (see kLinkCheckValidMs).
    bool LinkChecked() const;
    // Ends a passed link check, so the next register action checks anew.
    void ClearLinkCheck();

    LptI2cMaster lpt;
    Rs232Link com;
    UsbLink usb;

    // Register reads: n registers from start (the same register n times
    // without auto-increment). A call whose bytes would not fit the
    // destination, or over USB the transfer buffer, is refused whole and
    // returns false.
    bool RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    bool RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    bool RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    int32_t RegWrite(uint8_t reg, uint8_t value);

    // Devices behind the MCU (DeviceAddress) and on the PC's own bus.
    bool DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination);
    int32_t DevWriteViaMcu(uint8_t offset, uint8_t value);
    bool DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination);
    bool DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination);
    int32_t DevWriteDirect(uint8_t subAddress, uint8_t value);
    void ParseDeviceAddress(const std::string& edAdressText);
    void ParseDeviceEnd(const std::string& edLengthText);

    // MCU halt and run, on the current link or the one given.
    void McuStopBus();
    void McuRunBus();
    void McuStop(int link);
    void McuRun(int link);

    uint8_t ReadScalerId(int link);
    // The same read into the caller's scratch: a read that fails on the
    // printer port leaves the scratch as it was.
    void ReadScalerIdInto(int link, std::span<uint8_t, 16> scratch);
    // Halts the MCU and checks that the link answers; a passed check is
    // trusted until McuRun or kLinkCheckValidMs after it. 1 passed.
    int McuStopAndCheck(int link);

    // Raw transfers for windows that speak other I2C protocols. The message
    // is [slave, sub-address, data...]; over USB BusRead always moves 16
    // bytes, so its buffer must hold 16.
    int32_t BusWrite(int32_t n, uint8_t flags, std::span<const uint8_t> message);
    int32_t BusRead(uint8_t slave, uint8_t subAddress, int32_t n, std::span<uint8_t> buffer);

    // The shared transfer buffer as the last bus call left it.
    std::span<const uint8_t, kIicBufferSize> IicBuffer() const { return iicBuffer_; }

private:
    uint8_t Slave() const { return static_cast<uint8_t>(slaveAddress_ & 0xFF); }
    // [SlaveAddress, sub, data] through the transfer buffer with START and
    // STOP; true when the slave acknowledged it.
    bool WriteCommand(uint8_t sub, uint8_t data);
    bool ReadRegisterOverPort(uint8_t reg, uint8_t& value);
    void McuHaltRequest(uint8_t halt, int busyWaitAfter);
    // Ends a passed check once its time is up.
    void ExpireLinkCheck() const;

    platform::Clock& clock_;
    Pacer& pacer_;

    int commType_ = kCommIic;
    uint32_t slaveAddress_ = 0x6A;
    uint8_t scalerType_ = 255;
    int32_t deviceAddress_ = 0;
    int32_t deviceEnd_ = 0;
    uint8_t iicBuffer_[kIicBufferSize] = {};
    // The check's validity: passed, and since when the current 60 s run.
    mutable bool linkChecked_ = false;
    mutable bool checkWindowOpen_ = false;
    uint32_t checkWindowStart_ = 0;
};

}  // namespace vex
