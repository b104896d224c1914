#pragma once
// Private to link/: the link's operations over the printer-port I2C master.
// The debug slave's commands are three-byte writes with START and STOP; a
// register is fetched and its byte read back at the fetched-byte
// sub-address. DDC/CI differs in one place: each register read takes one
// discarded read first.

#include "link/LinkOps.h"
#include "link/LptI2cMaster.h"
#include "link/LinkState.h"
#include "link/Pacer.h"
#include "platform/Clock.h"

namespace vex {

class PortOps : public LinkOps {
public:
    PortOps(LptI2cMaster& master, LinkState& state, Pacer& pacer, platform::Clock& clock)
        : master_(master), state_(state), pacer_(pacer), clock_(clock) {}

    bool RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegWrite(uint8_t reg, uint8_t value) override;
    bool RegReadAtFetchPort(uint8_t reg, uint8_t& value) override;
    bool RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) override;
    bool McuHaltCommand(bool halt) override;
    bool McuHalt(bool halt) override { return McuHaltCommand(halt); }
    bool DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) override;
    bool DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice) override;
    bool BusWrite(std::span<const uint8_t> message, uint8_t flags, uint8_t bridgeFlag) override;
    bool BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) override;
    bool DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) override;
    bool WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength, std::span<uint8_t> reply) override;
    bool PageWrite(uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                   std::span<const uint8_t> record) override;

    // Devices on the PC's own bus, byte by byte, and the device write to
    // DeviceAddress.
    bool DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination);
    bool DevWriteDirect(uint8_t subAddress, uint8_t value);
    bool WriteAllAcked(std::span<const uint8_t> message);
    bool LineFree();

    // [SlaveAddress, sub, data] through the transfer buffer with START and
    // STOP; true when the slave acknowledged it.
    bool WriteCommand(uint8_t sub, uint8_t data);

private:
    bool ReadRegister(uint8_t reg, uint8_t& value);

    LptI2cMaster& master_;
    LinkState& state_;
    Pacer& pacer_;
    platform::Clock& clock_;
};

}  // namespace vex
