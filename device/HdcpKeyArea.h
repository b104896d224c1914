#pragma once
// The HDCP key area of the board under test, in blocks of 8 bytes:
// - Direct Connect: the PC writes the EEPROMs at 0xA0 (key blocks 0 to 31)
//   and 0xA2 (key blocks 32 to 41 at 0x00, values at 0x50, the checksum
//   place at 0x48) itself, one transfer per block, with the EEPROM wait
//   after every written block and before taking every block read;
// - Through MCU: the halted board MCU's device access reaches the same
//   layout at the key address and the key address + 2, one access per byte.
// Only a link that carries plain I2C (the printer port in IIC mode and the
// USB bridge) carries the key; on the other links nothing is sent and a
// verify fails. Progress goes to the callback as it runs.

#include <cstdint>
#include <functional>

namespace platform {
class Clock;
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

    HdcpKeyArea(BoardLink& link, platform::Clock& clock, Setup setup, Progress progress);

    // The writes always report true; a verify is true when every block was
    // read and the bytes add up to the data's HdcpKeySum.
    bool HdcpWriteEeprom(const HdcpKeyData& data);
    bool HdcpVerifyEeprom(const HdcpKeyData& data);
    // Reads take the bytes of every block whose transfer went through.
    void HdcpReadEeprom(HdcpKeyData& data);
    void HdcpClearEeprom();

    bool HdcpWriteViaMcu(const HdcpKeyData& data);
    bool HdcpVerifyViaMcu(const HdcpKeyData& data);
    void HdcpReadViaMcu(HdcpKeyData& data);
    void HdcpClearViaMcu();

    // The sum after a good write: Direct Connect 0xA2 offsets 0x48 to 0x4F
    // (six zeros, high and low byte), Through MCU offsets 0x4E and 0x4F of the
    // key address + 2.
    void WriteChecksumPlace(bool direct, uint32_t sum);

private:
    bool CarriesKey() const;
    void Report(int position);
    // The EEPROM's write time: P x 1000 turns of P x 500.
    void EepromWait();

    // Direct Connect: one block at the device's offset.
    void WriteBlockDirect(uint8_t device, uint8_t offset, const uint8_t* bytes);
    bool ReadBlockDirect(uint8_t device, uint8_t offset, uint8_t* bytes);
    // Through MCU: one block at device offset; sendDevice: over USB, the
    // device select goes before every byte of the block.
    void WriteBlockViaMcu(uint8_t device, uint8_t offset, const uint8_t* bytes, bool sendDevice);
    bool ReadBlockViaMcu(uint8_t device, uint8_t offset, uint8_t* bytes);

    // The place (device, offset) of key block b, of value block v.
    uint8_t KeyDevice(bool direct, int block) const;
    static uint8_t KeyOffset(int block);
    uint8_t RestDevice(bool direct) const;

    BoardLink& link_;
    platform::Clock& clock_;
    Setup setup_;
    Progress progress_;
};

}  // namespace vex
