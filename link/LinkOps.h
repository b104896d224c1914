#pragma once
// Private to link/: the operations every transport carries out in its own
// way. BoardLink holds one implementation per transport (PortOps for the
// printer-port I2C master, SerialOps for the MCU's RS-232 frames, BridgeOps
// for the USB bridge's requests) and calls the one of the link in use, with
// the bus lock held. Results and destinations follow BoardLink.h.

#include <cstdint>
#include <span>

namespace vex {

class LinkOps {
public:
    virtual ~LinkOps() = default;

    // The debug slave's register commands.
    virtual bool RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) = 0;
    virtual bool RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) = 0;
    virtual bool RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) = 0;
    virtual bool RegWrite(uint8_t reg, uint8_t value) = 0;
    virtual bool RegReadAtFetchPort(uint8_t reg, uint8_t& value) = 0;
    virtual bool RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) = 0;

    // The debug slave's halt command (McuStopBus, McuRunBus), and the link's
    // own halt (McuStop, McuRun); false when the link reports it as not
    // delivered.
    virtual bool McuHaltCommand(bool halt) = 0;
    virtual bool McuHalt(bool halt) = 0;

    // Devices behind the MCU.
    virtual bool DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) = 0;
    virtual bool DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice) = 0;

    // Plain transfers.
    virtual bool BusWrite(std::span<const uint8_t> message, uint8_t flags, uint8_t bridgeFlag) = 0;
    virtual bool BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) = 0;
    virtual bool DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) = 0;
    virtual bool WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength, std::span<uint8_t> reply) = 0;
    virtual bool PageWrite(uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                           std::span<const uint8_t> record) = 0;
};

}  // namespace vex
