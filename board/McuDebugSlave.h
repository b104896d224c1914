#pragma once
// The board MCU's I2C debug slave on the PC's bus. Each command is a write of
// [slave, sub-address, data]; results are read back at sub-address 0x08 (or
// 0x00). Sub-addresses:
//   0x01 index: scaler register of the next 0x00 write, or device address of
//        the next 0x44 read
//   0x00 value written to the scaler register set by 0x01
//   0x41 scaler register to fetch          0x44 device offset to fetch
//   0x02 device address of a device write  0x06 (or 0x03) its value
//   0x04 offset of the device write; performs it
//   0x80 1 halts the MCU, 0 lets it run
// Right after a fetch (0x41 or 0x44) and before any other command, a read at
// sub-address 0x01 gives the fetched byte too: the display-timing port is
// read that way, the fetch's write left without a STOP.
// Other sub-addresses are kept as plain bytes and read back as written.
// With the debug-message firmware running, writes at its command
// sub-addresses go to it (0x00 too, unless it follows an 0x01 write: then it
// is a register value), and the read at 0x00 after one of them gives its
// answer.

#include <cstdint>
#include <map>

#include "board/BoardMcu.h"
#include "board/DebugFirmware.h"
#include "board/I2cDevice.h"

namespace board {

class McuDebugSlave : public I2cDevice {
public:
    static constexpr uint8_t kScalerAddress = 0x74;

    explicit McuDebugSlave(BoardMcu& mcu) : mcu_(mcu) {}

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;

    uint8_t Fetched() const { return fetched_; }

    // The debug-message firmware mode, off at first.
    void SetDebugFirmware(bool on) { firmwareOn_ = on; }
    DebugFirmware& Firmware() { return firmware_; }

private:
    void Command(uint8_t sub, uint8_t value);

    BoardMcu& mcu_;
    bool expectSub_ = false;
    uint8_t sub_ = 0;
    uint8_t index_ = 0;
    uint8_t fetched_ = 0;
    bool fetchOpen_ = false;
    uint8_t writeDevice_ = 0;
    uint8_t writeValue_ = 0;
    std::map<uint8_t, uint8_t> plain_;
    DebugFirmware firmware_;
    bool firmwareOn_ = false;
    bool firmwareAnswers_ = false;
    uint8_t lastCommand_ = 0xFF;  // the last command went to the firmware
};

}  // namespace board
