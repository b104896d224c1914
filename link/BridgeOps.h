#pragma once
// Private to link/: the link's operations as USB bridge requests. The debug
// slave's commands travel as I2C write requests with the command flag, the
// register and device reads as the bridge's read requests through the MCU;
// the bridge reports no acknowledge, so a write counts as delivered when its
// whole request went out.

#include "link/LinkOps.h"
#include "link/LinkState.h"
#include "link/Pacer.h"
#include "link/UsbLink.h"
#include "platform/Clock.h"

namespace vex {

class BridgeOps : public LinkOps {
public:
    BridgeOps(UsbLink& bridge, LinkState& state, Pacer& pacer, platform::Clock& clock)
        : bridge_(bridge), state_(state), pacer_(pacer), clock_(clock) {}

    bool RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) override;
    bool RegWrite(uint8_t reg, uint8_t value) override;
    bool RegReadAtFetchPort(uint8_t reg, uint8_t& value) override;
    bool RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) override;
    bool McuHaltCommand(bool halt) override { return HaltRequest(halt, 2); }
    bool McuHalt(bool halt) override { return HaltRequest(halt, halt ? 5 : 0); }
    bool DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) override;
    bool DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice) override;
    bool BusWrite(std::span<const uint8_t> message, uint8_t flags, uint8_t bridgeFlag) override;
    bool BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) override;
    bool DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) override;
    bool WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength, std::span<uint8_t> reply) override;
    bool PageWrite(uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                   std::span<const uint8_t> record) override;

    // Registers 0 to 15 in one request from register 0 (the identification
    // read and the link check on the bridge); false when the reply did not
    // come through.
    bool ReadFirstRegisters(std::span<uint8_t, 16> destination);
    // The register set once with the pointer flag, then the bytes in blocks
    // with the data flag.
    bool StreamToRegister(uint8_t reg, std::span<const uint8_t> bytes, int blockSize, uint32_t pointerWaitMs,
                          const std::function<void(int)>& blockSent);

private:
    // A command write of the debug slave: [slave, sub, data] as one request.
    bool Command(uint8_t sub, uint8_t data);
    bool HaltRequest(bool halt, int waitAfter);

    UsbLink& bridge_;
    LinkState& state_;
    Pacer& pacer_;
    platform::Clock& clock_;
};

}  // namespace vex
