#pragma once
// The HDCP key area of the board under test, in blocks of 8 bytes:
// - Direct Connect: the PC writes the EEPROMs at 0xA0 (key blocks 0 to 31)
//   and 0xA2 (key blocks 32 to 41 at 0x00, values at 0x50, the checksum
//   place at 0x48) itself, one transfer per block, with the speed's wait
//   after every written block and before taking every block read, and each
//   written block's write cycle then waited out (device/EepromWriteCycle:
//   acknowledge polling on the printer port, the block read back over the
//   bridge);
// - Through MCU: the halted board MCU's device access reaches the same
//   layout at the key address and the key address + 2, one access per byte.
// Only a link that carries plain I2C (the printer port in IIC mode and the
// USB bridge) carries the key; on the other links nothing is sent and a
// verify fails. Progress goes to the callback as it runs.
//
// A verify follows a write: a block that does not read as written is read
// again until the write-cycle bound, counted once from the verify's start,
// has passed (a part still storing, an MCU still writing hands back the
// byte it fetched before); the verify's verdict is still the sum.
//
// A write, read or clear stops at the first transfer the link reports as
// failed (a block not acknowledged on the printer port, a request the
// bridge did not take, a read that did not come through) and returns
// false; Failure() says which block.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "device/BoardBus.h"

namespace platform {
class Clock;
class WriteCycleDeadline;
}

namespace vex {

class BoardLink;
struct HdcpKeyData;

class HdcpKeyArea {
public:
    using Progress = std::function<void(int position)>;

    struct Setup {
        uint8_t keyAddress = 0xAC;  // the device behind the MCU
        int speedPosition = 0;    // "IIC Speed": the EEPROM wait's factor
    };

    HdcpKeyArea(BoardBus bus, platform::Clock& clock, Setup setup, Progress progress);

    // A write is true when every block went out (on a link that carries no
    // key nothing is sent, and the verify fails); a verify is true when every
    // block was read and the bytes add up to the data's HdcpKeySum.
    bool HdcpWriteEeprom(const HdcpKeyData& data);
    bool HdcpVerifyEeprom(const HdcpKeyData& data);
    // A read replaces the data's key and value bytes only when every block
    // came through (on a link that carries no key, none does).
    bool HdcpReadEeprom(HdcpKeyData& data);
    bool HdcpClearEeprom();

    bool HdcpWriteViaMcu(const HdcpKeyData& data);
    bool HdcpVerifyViaMcu(const HdcpKeyData& data);
    bool HdcpReadViaMcu(HdcpKeyData& data);
    bool HdcpClearViaMcu();

    // The sum after a good write: Direct Connect 0xA2 offsets 0x48 to 0x4F
    // (six zeros, high and low byte), Through MCU offsets 0x4E and 0x4F of the
    // key address + 2. True when it went out (or the link carries no key).
    bool WriteChecksumPlace(bool direct, uint32_t sum);

    // What the last failed operation could not do: "writing key block 3
    // failed".
    const std::string& Failure() const { return failure_; }

private:
    bool CarriesKey() const;
    void Report(int position);
    // The speed's wait after a block: P x 1000 turns of P x 500, none at
    // position 0.
    void EepromWait();
    // Notes what failed; gives back false.
    bool Fail(const std::string& what);
    static std::string BlockName(bool value, int block);

    // Direct Connect: one block at the device's offset, its write cycle
    // waited out.
    bool WriteBlockDirect(uint8_t device, uint8_t offset, const uint8_t* bytes);
    // The write cycle of the block just written to device at offset; false
    // (noted for the failure's text) when the part never answered again
    // (over the bridge: never read back as written).
    bool WaitOutBlock(uint8_t device, uint8_t offset, std::span<const uint8_t> bytes);
    // A verify's read of the block written at device offset into bytes,
    // tried again while it fails or differs from written until the
    // verify's deadline; false when the last try failed.
    bool ReadBackBlock(platform::WriteCycleDeadline& deadline, bool direct, uint8_t device, uint8_t offset,
                       const uint8_t* written, uint8_t* bytes);
    bool ReadBlockDirect(uint8_t device, uint8_t offset, uint8_t* bytes);
    // Through MCU: one block at device offset; sendDevice: over USB, the
    // device select goes before every byte of the block.
    bool WriteBlockViaMcu(uint8_t device, uint8_t offset, const uint8_t* bytes, bool sendDevice);
    bool ReadBlockViaMcu(uint8_t device, uint8_t offset, uint8_t* bytes);
    // The reads of both paths: every key and value block into data.
    bool ReadArea(HdcpKeyData& data, bool direct);

    // The place (device, offset) of key block b, of value block v.
    uint8_t KeyDevice(bool direct, int block) const;
    static uint8_t KeyOffset(int block);
    uint8_t RestDevice(bool direct) const;

    BoardLink& link_;
    platform::Clock& clock_;
    Setup setup_;
    Progress progress_;
    std::string failure_;
    bool notStored_ = false;
};

}  // namespace vex
